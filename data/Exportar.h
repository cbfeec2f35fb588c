#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Field;
class RecordSet;

// Export of a registration window's record set to a file, and the import of
// such a file back through the staging record set.

enum class FormatoExportar { Csv, Txt, Xml, Binario };

// The format named by the file's extension (csv, txt, xml, cds; any case);
// none for another extension.
std::optional<FormatoExportar> FormatoPorExtensao(const QString &arquivo);

// The file name with the extension of `formato`: a known extension of
// another format is replaced, any other ending gets the extension added.
QString ArquivoDoFormato(const QString &arquivo, FormatoExportar formato);

// Writes the record set to `arquivo` in the format of its extension (raises
// Erro for an unknown one) or in the format given.
//
// csv and txt: a header line with the display label of every field, then one
// line per row from the first (the cursor is left at the end), each value
// followed by ";" (csv) or one blank (txt), padded by the field's type. Text
// files are written in Windows-1252 with CR LF line ends; an empty record set
// gives an empty file.
//
// xml and cds: the change log is merged into the data first (those changes
// will not be sent any more), then the record set's own file is written.
void Exportar(RecordSet &rs, const QString &arquivo);
void Exportar(RecordSet &rs, const QString &arquivo, FormatoExportar formato);

// The text a row gives for one field in a csv/txt line, without the
// separator; none for a type that is not exported.
std::optional<QString> TextoExportado(const Field &campo);

// ---- Import ------------------------------------------------------------------

// The lines of a text file: in the encoding a byte-order mark at its start
// names (UTF-8, UTF-16), else in Windows-1252. Split at CR LF, CR and LF; a
// line break at the very end adds no empty line. Raises Erro when the file
// cannot be read.
QStringList LerLinhas(const QString &arquivo);

// Closes the staging record set and defines it anew as a copy of the target's
// fields (name, type, size), empty, open and in physical order.
void PrepararImportacao(RecordSet &importar, const RecordSet &destino);

// The value a piece of an imported line gives for a field of `tipo`, with the
// fallback when it does not convert: text as is; whole numbers or null;
// "S" true, anything else false; numbers with a decimal comma or 0; dates
// "dd/mm/yyyy" or today; times "hh:mm:ss" or now; other types null. A
// piece missing from the line is taken as empty text.
QVariant ValorImportado(const Field &campo, const QString &texto);

// Reads a csv/txt file into the prepared staging record set: the first line
// (the header) is skipped, every further line holding ";" gives one row whose
// field n takes piece n of the line split at ";". `aoLer` sees every line
// after the header before it is taken (the window shows it in its caption).
// Returns the number of rows staged.
int CarregarImportacao(RecordSet &importar, const QString &arquivo,
                       const std::function<void(const QString &linha)> &aoLer = {});

// Appends the staged rows, from the first, to the target: each field is
// copied by position, except the target's read-only, calculated and
// server-filled fields, which keep their new-row values; each row is posted
// before the next one is appended, so the target's rules run for every row.
// `progresso` gets (rows posted, rows staged) after each post. A failure
// stops at that row (left in insert state on the target) and is raised; the
// rows posted before it stay cached. The staging set is left as it is.
void AcrescentarImportados(RecordSet &importar, RecordSet &destino,
                           const std::function<void(int feitos, int total)> &progresso = {});
