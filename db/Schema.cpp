#include "db/Schema.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace db {

QStringList splitScript(const QString &text)
{
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto flush = [&]() {
        const QString st = current.trimmed();
        current.clear();
        if (st.isEmpty()) {
            return;
        }
        const auto m = setTerm.match(st);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        out.append(st);
    };
    while (i < n) {
        qsizetype spanEnd = 0;
        const SqlSpan span = sqlSpanAt(text, i, spanEnd);
        if (span != SqlSpan::Plain) {
            if (span == SqlSpan::Quoted) {
                current += QStringView(text).mid(i, spanEnd - i);
            }
            i = spanEnd;
        } else if (QStringView(text).mid(i).startsWith(terminator)) {
            i += terminator.size();
            flush();
        } else {
            current += text[i];
            ++i;
        }
    }
    flush();
    return out;
}

QVector<SchemaScript> schemaScripts()
{
    static const QRegularExpression name(QStringLiteral(R"(^(\d+)_.*\.sql$)"));
    QVector<SchemaScript> scripts;
    const QDir dir(QStringLiteral(":/sql"));
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = name.match(file);
        if (!m.hasMatch()) {
            continue;
        }
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        scripts.append({m.captured(1).toInt(), file, QString::fromUtf8(f.readAll())});
    }
    std::sort(scripts.begin(), scripts.end(), [](const auto &a, const auto &b) { return a.version < b.version; });
    return scripts;
}

int latestSchemaVersion()
{
    const auto scripts = schemaScripts();
    return scripts.isEmpty() ? 0 : scripts.last().version;
}

namespace {

bool hasConfiguration(Connection &connection)
{
    return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIGURAR'"))
               .toInt()
           > 0;
}

} // namespace

int schemaVersion(Connection &connection)
{
    if (!hasConfiguration(connection)) {
        return 0;
    }
    // The first script makes CONFIGURAR and cannot write to it in its own
    // transaction; the row comes with the next one. A table without a
    // recorded version is therefore at the first version.
    const QVariant version = connection.scalar(QStringLiteral("SELECT VERSAO_BANCO_DADOS FROM CONFIGURAR WHERE ID = 1"));
    return version.isNull() ? 1 : version.toInt();
}

namespace {

// A script runs in one transaction with the update of the version: it is
// wholly applied or not at all, so a failure half-way leaves nothing to
// trip over the next time. Firebird accepts DDL in a transaction and
// undoes it on rollback, but refuses DML on a table or column made earlier
// in the same transaction ("Table unknown"): a script that fills what it
// creates must leave the filling to the next script.
void runScript(Connection &connection, const SchemaScript &script, const ProgressFn &progress)
{
    if (progress) {
        progress(script.name);
    }
    TransactionGuard transaction(connection);
    const bool recordsVersion = hasConfiguration(connection);
    for (const QString &statement : splitScript(script.text)) {
        try {
            connection.execute(statement);
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("%1: %2\n\n%3").arg(script.name, e.message(), statement.left(400)), e.codes(),
                          e.sqlCode());
        }
    }
    if (recordsVersion) {
        connection.execute(QStringLiteral("UPDATE CONFIGURAR SET VERSAO_BANCO_DADOS = :V WHERE ID = 1"),
                           {{QStringLiteral("V"), script.version}});
    }
    transaction.commit();
}

} // namespace

void createSchema(Connection &connection, const ProgressFn &progress)
{
    for (const SchemaScript &script : schemaScripts()) {
        runScript(connection, script, progress);
    }
}

int upgradeSchema(Connection &connection, const ProgressFn &progress)
{
    return upgradeSchema(connection, schemaScripts(), progress);
}

int upgradeSchema(Connection &connection, const QVector<SchemaScript> &scripts, const ProgressFn &progress)
{
    const int current = schemaVersion(connection);
    int ran = 0;
    for (const SchemaScript &script : scripts) {
        if (script.version > current) {
            runScript(connection, script, progress);
            ++ran;
        }
    }
    return ran;
}

} // namespace db
