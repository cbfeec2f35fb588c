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

int schemaVersion(Connection &connection)
{
    const QVariant exists = connection.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIGURAR'"));
    if (exists.toInt() == 0) {
        return 0;
    }
    return connection.scalar(QStringLiteral("SELECT VERSAO_BANCO_DADOS FROM CONFIGURAR WHERE ID = 1")).toInt();
}

namespace {

void runScript(Connection &connection, const SchemaScript &script, const ProgressFn &progress)
{
    if (progress) {
        progress(script.name);
    }
    for (const QString &statement : splitScript(script.text)) {
        try {
            // Each statement commits on its own: later DDL and data need the
            // objects made before them.
            connection.execute(statement);
        } catch (const DbError &e) {
            throw DbError(QStringLiteral("%1: %2\n\n%3").arg(script.name, e.message(), statement.left(400)),
                          e.codes(), e.sqlCode());
        }
    }
    connection.execute(QStringLiteral("UPDATE CONFIGURAR SET VERSAO_BANCO_DADOS = :V WHERE ID = 1"),
                       {{QStringLiteral("V"), script.version}});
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
