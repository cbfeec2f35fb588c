#include "db/DbError.h"

#include <ibase.h>

namespace db {

DbError::DbError(QString message, QVector<long> codes, int sqlCode)
    : Erro(std::move(message))
    , m_codes(std::move(codes))
    , m_sqlCode(sqlCode)
{
}

bool DbError::isConnectionLost() const
{
    static const long lost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_att_shutdown, isc_shutdown, isc_conn_lost, isc_bad_db_handle,
    };
    for (long code : lost) {
        if (hasCode(code)) {
            return true;
        }
    }
    return false;
}

DbError DbError::linkLostAfterSending(const DbError &cause)
{
    return DbError(QStringLiteral("A conexão com o servidor foi perdida durante o comando, que pode ter sido "
                                  "concluído no servidor. Confira os dados antes de repetir."),
                   cause.codes(), cause.sqlCode());
}

} // namespace db
