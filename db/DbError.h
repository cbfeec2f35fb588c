#pragma once

#include <QString>
#include <QVector>

#include <exception>
#include <string>

namespace db {

// A failure reported by the Firebird client or server. `message()` holds the
// server's whole text (every line, so constraint names such as "UK_..." can be
// found in it); `codes()` the ISC error codes of the status vector.
class DbError : public std::exception
{
public:
    explicit DbError(QString message, QVector<long> codes = {}, int sqlCode = 0);

    const QString &message() const { return m_message; }
    const QVector<long> &codes() const { return m_codes; }
    int sqlCode() const { return m_sqlCode; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    // The link to the server was lost (network error, server shut down).
    bool isConnectionLost() const;

    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    QVector<long> m_codes;
    int m_sqlCode;
    std::string m_utf8;
};

} // namespace db
