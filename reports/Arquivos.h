#pragma once

#include "reports/Desenho.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A report run written to a file, in the formats offered when a report goes
// to a file. Rich text is not offered.
namespace rel {

enum class Formato { Pdf, Html, Texto, Csv };

struct TipoArquivo {
    Formato formato;
    QString descricao; // as the set-up dialog lists it: "Adobe Acrobat (*.pdf)"
    QString extensao;  // without the dot
    // The same as a file dialog's filter ("Página Web (*.html *.htm)").
    QString filtro() const;
};
const QList<TipoArquivo> &TiposArquivo();
const TipoArquivo &TipoDe(Formato formato);

// Plain text, Windows-1252 with CR LF like the program's other text files.
// Each line of the report (texts sharing a baseline) is one line of text, a
// gap of blank lines kept; columns at 10 characters per inch from the paper's
// left edge, right-aligned texts ending at their column. A text that would
// overwrite the one before it on the line moves right, one blank after it.
// Pages are separated by a form feed. Rules and boxes are left out.
QByteArray Texto(const Documento &documento);

// The same lines as ";"-separated records (the separator of the program's
// exports), one field per text in order from the left; a field holding ";"
// or a quote is quoted. Blank lines and page breaks are left out.
QByteArray Csv(const Documento &documento);

// A web page (UTF-8, well-formed XML) with each page an SVG drawing to
// scale: texts, rules and boxes at their places in millimetres.
QByteArray Html(const Documento &documento);

// Writes the run to `arquivo` in `formato` (PDF through the installed
// output), whole or not at all. Raises Erro.
void GravarRelatorio(const Documento &documento, Formato formato, const QString &arquivo);

} // namespace rel
