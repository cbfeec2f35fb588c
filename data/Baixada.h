#pragma once

#include <QByteArray>
#include <QString>

class RecordSet;

namespace db {
class Connection;
}

// The settlement file of a return call ("Chamada Encalhe Baixada"): a header
// line and one line per item, 27 columns each followed by ";", numbers
// right-aligned and texts left-aligned in fixed widths with blanks (a longer
// text is written whole), decimals with a comma, dates dd/MM/yyyy, lines
// ended by CR LF, in Windows-1252. A ";" or a line break inside a text would
// break the columns of the line: each becomes a blank.

// The file's text for the rows of `itens` (the columns of cdsCEItem), in
// their current order from the first.
QByteArray TextoBaixada(const RecordSet &itens);

// Writes it to `arquivo` through a temporary file in the same folder that
// replaces the target only once complete. Raises Erro when it cannot be
// written; the target is then left as it was.
void GravarBaixada(const RecordSet &itens, const QString &arquivo);

// The same for the items of the return call whose code is `codigo`, read
// from the database in item order. Raises Erro when the call does not exist.
// Returns the number of items written.
int ExportarBaixada(db::Connection &conexao, int codigo, const QString &arquivo);
