/*
 * Rewrites a statement's ":NAME" parameters into "?" markers and records one name per marker.
 * Module definitions are returned untouched. Everything else is walked from left to right: spans
 * that sqlSpanAt reports as non-plain are copied whole, names and other characters are copied as
 * they are, and markers are added to the output. In an EXECUTE BLOCK, the scan stops at the first
 * AS outside parentheses and copies the rest unchanged.
 */
#include "db/NamedParams.h"

#include "db/SqlText.h"

#include <QRegularExpression>

namespace db {
namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// PSQL module definitions carry no client parameters at all.
bool isModuleDefinition(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(CREATE\s+OR\s+ALTER|CREATE|ALTER|RECREATE)\s+(PROCEDURE|TRIGGER|FUNCTION|PACKAGE)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool isExecuteBlock(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*EXECUTE\s+BLOCK\b)"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

PositionalSql toPositional(const QString &sql)
{
    PositionalSql out;
    if (isModuleDefinition(sql)) {
        out.sql = sql;
        return out;
    }
    const bool block = isExecuteBlock(sql);
    // Counts open parentheses so that an AS inside them ends nothing. For example, in "EXECUTE
    // BLOCK (X INTEGER = CAST(:A AS INTEGER)) AS ...", the inner AS is met at depth 2, so ":A"
    // still becomes a marker; only the AS after the closing parenthesis, at depth 0, starts the
    // body.
    int depth = 0;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype spanEnd = 0;
        if (sqlSpanAt(sql, i, spanEnd) != SqlSpan::Plain) {
            // Literals, quoted identifiers and comments carry no parameter.
            out.sql += QStringView(sql).mid(i, spanEnd - i);
            i = spanEnd;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j])) {
                ++j;
            }
            out.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.sql += u'?';
            i = j;
        } else if (c == u'?') {
            out.names.append(QString());
            out.sql += c;
            ++i;
        } else if (isNameStart(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j])) {
                ++j;
            }
            const QStringView word = QStringView(sql).mid(i, j - i);
            out.sql += word;
            i = j;
            if (block && depth == 0 && word.compare(u"AS", Qt::CaseInsensitive) == 0) {
                // The rest is the block's body: copy it unchanged.
                out.sql += QStringView(sql).mid(i);
                break;
            }
        } else {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            }
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
