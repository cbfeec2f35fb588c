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
        isc_att_shutdown,  isc_shutdown,     isc_conn_lost,     isc_bad_db_handle,
    };
    for (long code : lost) {
        if (hasCode(code)) {
            return true;
        }
    }
    return false;
}

bool DbError::isLockConflict() const
{
    return hasCode(isc_lock_conflict) || hasCode(isc_deadlock) || hasCode(isc_update_conflict) || hasCode(isc_lock_timeout);
}

bool DbError::isUniqueViolation() const
{
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

bool isLockConflict(const Erro &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && !db->codes().isEmpty()) {
        return db->isLockConflict();
    }
    return isLockConflictMessage(e.message());
}

bool isLockConflictMessage(const QString &m)
{
    return m.contains(QLatin1String("deadlock")) || m.contains(QLatin1String("update conflicts with concurrent update"))
           || m.contains(QLatin1String("lock conflict on no wait transaction"))
           || m.contains(QLatin1String("lock time-out on wait transaction"));
}

bool isUniqueViolation(const Erro &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && !db->codes().isEmpty()) {
        return db->isUniqueViolation();
    }
    return e.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"));
}

QString recordInUseMessage()
{
    return QStringLiteral("Registro em uso por outra estação; tente novamente.");
}

DbError DbError::retryWhole(const DbError &cause)
{
    QVector<long> codes = cause.codes();
    codes.append(isc_lock_conflict);
    return DbError(cause.message(), codes, cause.sqlCode());
}

DbError DbError::linkLostAfterSending(const DbError &cause)
{
    return DbError(QStringLiteral("A conexão com o servidor foi perdida durante o comando, que pode ter sido "
                                  "concluído no servidor. Confira os dados antes de repetir."),
                   cause.codes(), cause.sqlCode());
}

} // namespace db
