#pragma once

#include "data/Erro.h"

#include <QString>
#include <QVector>

namespace db {

// A failure reported by the Firebird client or server. `message()` holds the
// server's whole text (every line, so constraint names such as "UK_..." can be
// found in it); `codes()` the ISC error codes of the status vector.
class DbError : public Erro
{
public:
    explicit DbError(QString message, QVector<long> codes = {}, int sqlCode = 0);

    const QVector<long> &codes() const { return m_codes; }
    int sqlCode() const { return m_sqlCode; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    // The link to the server was lost (network error, server shut down).
    bool isConnectionLost() const;

    // The link was lost after a statement or a commit had been sent: the
    // server may have done the work, only its answer is missing. Raised in
    // place of the client's text, keeping its codes.
    static DbError linkLostAfterSending(const DbError &cause);

private:
    QVector<long> m_codes;
    int m_sqlCode;
};

} // namespace db
