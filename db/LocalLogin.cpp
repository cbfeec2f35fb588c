/*
 * Keeps an embedded database's users inside the database itself and checks a password against them
 * before the real attach. checkLocalLogin and prepareLocalUsers open a trusted Connection as
 * SYSDBA and create a SYSDBA user with the default password when the Srp users' table is missing.
 * checkLocalLogin then reads the user's stored verifier and salt. srpVerifier recomputes a
 * verifier from the typed password with OpenSSL bignums. A missing active user and a mismatch both
 * raise the same error the server gives for a refused login.
 */
#include "db/LocalLogin.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QCryptographicHash>

#include <ibase.h>
#include <openssl/bn.h>

#include <memory>

namespace db {
namespace {

// The group of Firebird's Srp plugin: this 1024-bit prime and the generator 2.
constexpr char kPrime[] = "E67D2E994B2F900C3F41F08F5BB2627ED0D49EE1FE767A52EFCD565C"
                          "D6E768812C3E1E9CE8F0A8BEA6CB13CD29DDEBF7A96D4A93B55D488D"
                          "F099A15C89DCB0640738EB2CBDD9A8F7BAB561AB1B0DC1C6CDABF303"
                          "264A08D1BCA932D1F1EE428B619D970F342ABA9A65793B8B2F041AE5"
                          "364350C16F735F56ECBCA87BD57B29E7";

// Deleters for unique_ptr, so every OpenSSL object is freed on each path out of srpVerifier, the
// throw included.
struct BnFree {
    void operator()(BIGNUM *b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct BnCtxFree {
    void operator()(BN_CTX *c) const { BN_CTX_free(c); }
};

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

// The engine hashes the salt as its number in upper-case hexadecimal, which
// drops leading zeros.
QByteArray saltText(const QByteArray &salt)
{
    // For example, bytes 00 0A FF give "000AFF" and then "AFF". The first + 1 bound always keeps
    // the last digit.
    const QByteArray hex = salt.toHex().toUpper();
    qsizetype first = 0;
    while (first + 1 < hex.size() && hex[first] == '0') {
        ++first;
    }
    return hex.mid(first);
}

QByteArray withoutLeadingZeros(const QByteArray &bytes)
{
    qsizetype first = 0;
    // BN_bn2bin writes no leading zero bytes, so a stored verifier is trimmed the same way before
    // the two are compared.
    while (first < bytes.size() && bytes[first] == '\0') {
        ++first;
    }
    return bytes.mid(first);
}

// The server's own words and code for an unknown user or a wrong password.
DbError wrongLogin()
{
    // The same text, isc_login code and SQL code -902 as the server's, so a caller handles a local
    // refusal like a server one.
    return DbError(QStringLiteral("Your user name and password are not defined. Ask your database administrator to "
                                  "set up a Firebird login."),
                   {isc_login}, -902);
}

QString quotedName(const QString &name)
{
    // Inner double quotes are doubled, so A"B becomes "A""B". A quoted name keeps its case, which
    // is why callers upper-case it first.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString quotedText(const QString &text)
{
    // Inner single quotes are doubled, so it's becomes 'it''s'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool hasLocalUsers(Connection &c)
{
    // The Srp plugin's table appears only when the database's first user is created, so a count of
    // 0 means no users yet.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PLG$SRP'")).toInt() > 0;
}

ConnectionParams administrator(const QString &database)
{
    // With no server these params are embedded, so open() attaches through this process's engine
    // as SYSDBA.
    return {QString(), database, QStringLiteral("SYSDBA"), QString(), 0};
}

} // namespace

QString defaultPassword()
{
    // The environment variable, when set, replaces the built-in default.
    return qEnvironmentVariable("VELTO_DEFAULT_PASSWORD", QStringLiteral("plumbtree"));
}

QByteArray srpVerifier(const QByteArray &user, const QByteArray &password, const QByteArray &salt)
{
    // x = SHA1(salt text + SHA1(USER:password)), then v = g^x mod N with g = 2. checkLocalLogin
    // passes the user already upper-cased.
    const QByteArray x = sha1(saltText(salt) + sha1(user + ':' + password));
    BIGNUM *prime = nullptr;
    BN_hex2bn(&prime, kPrime);
    const Bn n(prime);
    const Bn g(BN_new());
    const Bn e(BN_bin2bn(reinterpret_cast<const unsigned char *>(x.constData()), static_cast<int>(x.size()), nullptr));
    const Bn v(BN_new());
    const std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
    // A failed allocation, a prime left null by BN_hex2bn or a failed exponentiation all end here.
    if (!n || !g || !e || !v || !ctx || !BN_set_word(g.get(), 2)
        || !BN_mod_exp(v.get(), g.get(), e.get(), n.get(), ctx.get())) {
        throw DbError(QStringLiteral("Não foi possível conferir a senha (falta memória)."));
    }
    // BN_num_bytes gives the minimal big-endian length, so the result never starts with a zero
    // byte.
    QByteArray out(BN_num_bytes(v.get()), '\0');
    BN_bn2bin(v.get(), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// Runs as an ordinary statement on `connection`: inside its explicit transaction if one is open,
// otherwise committed on its own.
void createLocalUsers(Connection &connection, const QString &user, const QString &password)
{
    // The engine's own user management writes the user into this database,
    // its own security database, creating its table on the way.
    connection.execute(
        QStringLiteral("CREATE USER %1 PASSWORD %2 USING PLUGIN Srp").arg(quotedName(user.toUpper()), quotedText(password)));
}

void prepareLocalUsers(const QString &database)
{
    // Set before open so that Connection::open skips checkLocalLogin for this SYSDBA attach, which
    // would otherwise call this check again.
    Connection c;
    c.m_trusted = true;
    c.open(administrator(database));
    // Only the first time. Once the table exists, this adds no user.
    if (!hasLocalUsers(c)) {
        createLocalUsers(c, QStringLiteral("SYSDBA"), defaultPassword());
    }
}

void checkLocalLogin(const ConnectionParams &params)
{
    Connection c;
    c.m_trusted = true;
    c.open(administrator(params.database));
    if (!hasLocalUsers(c)) {
        createLocalUsers(c, QStringLiteral("SYSDBA"), defaultPassword());
    }
    const QString user = params.user.toUpper();
    // Only active users match, so a listed but inactive user is refused like an unknown one.
    const QueryResult r = c.query(QStringLiteral("SELECT PLG$VERIFIER, PLG$SALT FROM PLG$SRP "
                                                 "WHERE PLG$USER_NAME = :NOME AND PLG$ACTIVE"),
                                  {{QStringLiteral("NOME"), user}});
    c.close();
    if (r.rows.isEmpty()) {
        throw wrongLogin();
    }
    const QByteArray stored = r.rows.first().at(0).toByteArray();
    const QByteArray salt = r.rows.first().at(1).toByteArray();
    // The stored verifier is compared after trimming its leading zero bytes. A wrong password gets
    // the same error as an unknown user.
    if (withoutLeadingZeros(stored) != srpVerifier(user.toUtf8(), params.password.toUtf8(), salt)) {
        throw wrongLogin();
    }
}

} // namespace db
