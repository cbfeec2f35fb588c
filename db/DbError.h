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
    // A database file opened by this computer's engine is held by the
    // engine of another process.
    bool isOpenedElsewhere() const;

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

// A refusal of one of the schema's foreign keys (db/sql: FK_<TABLE>_<TARGET>)
// told in Portuguese, as the user knows the rows: for a row others still
// point to, what it is and what holds it ("A nota 2522 tem edições;
// exclua-as antes."); for a row pointing to one that does not exist, which
// one is missing ("A nota do item não está cadastrada."). `message` is the
// server's text; `code` names the row in place of the key value the server
// gives (empty: that value). Empty when the message names no foreign key of
// the schema.
QString foreignKeyText(const QString &message, const QString &code = QString());
// The key value the server gives for the row of a foreign-key refusal
// ("2522" from `Problematic key value is ("ID" = 2522)`), empty without one.
QString foreignKeyValue(const QString &message);

} // namespace db
