/*
 * Helpers for code that scans SQL text: sqlSpanAt tells what kind of span starts at a position, so
 * a scanner can jump over literals, quoted names and comments, and quotedIdentifier makes a
 * catalogue name usable in a generated statement.
 */
#include "db/SqlText.h"

namespace db {

SqlSpan sqlSpanAt(QStringView sql, qsizetype i, qsizetype &end)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                // A doubled quote is an escaped quote and stays inside the span: in 'it''s' the
                // scan skips the pair and stops only at the final quote.
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // With no closing quote j reaches n, and qMin keeps end at n rather than one past the
        // text.
        end = qMin(j + 1, n);
        return SqlSpan::Quoted;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        end = j < 0 ? n : j;
        return SqlSpan::Comment;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const qsizetype j = sql.indexOf(u"*/", i + 2);
        end = j < 0 ? n : j + 2;
        return SqlSpan::Comment;
    }
    return SqlSpan::Plain;
}

QString quotedIdentifier(const QString &name)
{
    QString n = name.trimmed();
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

} // namespace db
