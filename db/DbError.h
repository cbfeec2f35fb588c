#pragma once

#include "base/Erro.h"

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

    // Another transaction holds what the statement needs: a lock conflict, a
    // deadlock, an update conflict or a lock wait that timed out.
    bool isLockConflict() const;
    // A primary or unique key refused the value.
    bool isUniqueViolation() const;

    // The link was lost after a statement or a commit had been sent: the
    // server may have done the work, only its answer is missing. Raised in
    // place of the client's text, keeping its codes.
    static DbError linkLostAfterSending(const DbError &cause);
    // A refusal that another workstation caused (a value drawn for the user
    // that it took first), raised as a lock conflict: undone and tried again
    // whole by whoever owns the transaction.
    static DbError retryWhole(const DbError &cause);

private:
    QVector<long> m_codes;
    int m_sqlCode;
};

// The same tests for any failure: by the codes of a DbError, or by the
// server's words in the text of an error that only carries them on.
bool isLockConflict(const Erro &e);
bool isLockConflictMessage(const QString &message);
bool isUniqueViolation(const Erro &e);

// What a user is told when another workstation holds the row a save needs
// and the save gave up after its retries.
QString recordInUseMessage();

} // namespace db
