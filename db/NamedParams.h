#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A statement with its ":NAME" parameters turned into the positional "?"
// markers that Firebird's DSQL takes. `names` holds one entry per marker, in
// order and in upper case, so a name used twice appears twice; a "?" already
// in the text gets an empty name.
struct PositionalSql {
    QString sql;
    QStringList names;
};

// Leaves alone: '...' literals, "..." identifiers, -- and /* */ comments, the
// body of EXECUTE BLOCK after its AS (":X" there is a local variable), and
// whole CREATE/ALTER/RECREATE of procedures, triggers, functions and packages.
PositionalSql toPositional(const QString &sql);

} // namespace db
