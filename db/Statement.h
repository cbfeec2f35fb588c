#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <memory>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
class ITransaction;
} // namespace Firebird

namespace db {

class Connection;

// What a result column is: its alias, where it comes from, and its type.
struct Column {
    enum class Kind { Integer, BigInt, Currency, Double, Text, TextBlob, Blob, Date, Time, Timestamp, Boolean, Null };
    QString name;     // alias as the statement names it ("PRODUTO_NOME")
    QString field;    // the column it comes from, "" for an expression
    QString relation; // the table it comes from, "" for an expression
    Kind kind = Kind::Text;
    int length = 0; // characters for text
    int scale = 0;
    bool nullable = true;
};

struct QueryResult {
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
    int indexOf(const QString &name) const;
};

// A prepared statement with named (":NAME") or positional parameters.
//
// Parameter values are QVariant: int, qlonglong, Currency, double, bool,
// QDate, QTime, QDateTime, QString (text or text blob), QByteArray (binary)
// or a null QVariant. Values are converted by the server to the parameter's
// type, so "12" binds to an INTEGER and an int to a VARCHAR.
// Results: INTEGER/SMALLINT as int, BIGINT as qlonglong, NUMERIC/DECIMAL as
// Currency, text and text blobs as QString, dates as QDate/QTime/QDateTime,
// NULL as a null QVariant.
class Statement
{
public:
    explicit Statement(Connection &connection);
    Statement(Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void prepare(const QString &sql);
    const QString &sql() const { return m_sql; }
    int paramCount() const { return static_cast<int>(m_values.size()); }
    // One entry per marker, upper case; a name used twice appears twice.
    const QStringList &paramNames() const { return m_names; }
    bool hasParam(const QString &name) const;
    // Binds every place where `name` appears; an unknown name is an error.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int index, const QVariant &value);
    void setParams(const QVariantMap &values);
    void clearParams();

    // Runs the statement. A SELECT (or EXECUTE BLOCK with SUSPEND) opens a
    // cursor read with next(); a statement returning one row (RETURNING,
    // EXECUTE PROCEDURE) makes that row available to one next().
    void execute();
    bool next();
    void close();

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const QVector<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const;
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    QVector<QVariant> row() const;
    // The server's access plan ("PLAN (EDICAO INDEX (IN_EDICAO_NOME))").
    QString plan() const;
    // Rows inserted, updated or deleted by the last execute().
    int rowsAffected() const { return m_rowsAffected; }

    // Runs and reads every row.
    QueryResult fetchAll();

private:
    struct OutField {
        unsigned type = 0;
        int subType = 0;
        int scale = 0;
        unsigned charset = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        unsigned length = 0;
    };
    void prepareHandle();
    // `sent` turns true once the statement has been handed to the server.
    void executeOnce(bool &sent);
    void finish(bool success);
    void decodeRow();
    void buildInput(Firebird::ITransaction *tra);

    Connection &m_conn;
    QString m_sql;
    QString m_positionalSql;
    QStringList m_names;
    QVector<QVariant> m_values;

    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::ITransaction *m_ownTransaction = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IMessageMetadata *m_boundMeta = nullptr;
    QByteArray m_boundSignature;
    quint64 m_generation = 0;
    unsigned m_type = 0;

    QVector<Column> m_columns;
    QVector<OutField> m_outFields;
    QByteArray m_outBuffer;
    QByteArray m_inBuffer;
    QVector<QVariant> m_row;
    bool m_pendingSingleton = false;
    bool m_hasRow = false;
    int m_rowsAffected = 0;
};

} // namespace db
