#pragma once

#include <QString>
#include <QStringView>

namespace db {

// What starts at a position of an SQL text, for the scanners that must not
// look inside literals, quoted identifiers and comments.
enum class SqlSpan { Plain, Quoted, Comment };

// When a '...' literal, a "..." identifier (doubled quotes stay inside), a
// -- comment (to the end of the line) or a /* */ comment starts at `i`,
// returns its kind and sets `end` just past it (an unterminated one runs to
// the end of the text). Otherwise returns Plain and leaves `end` alone.
SqlSpan sqlSpanAt(QStringView sql, qsizetype i, qsizetype &end);

// A name for a statement the program builds (a table, column, index, user
// from the catalogue): trimmed (catalogue names come blank-padded), between
// double quotes with inner quotes doubled.
QString quotedIdentifier(const QString &name);

} // namespace db
