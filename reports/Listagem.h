#pragma once

#include <QList>
#include <QString>

class Field;
class RecordSet;
class TdmR;

namespace rel {
class Impressao;
}

// The listing report: the rows a window holds, in the columns the user
// checked and in the order chosen, side by side under the page header, and
// one total per column at the end.
//
// Columns are laid out from the left margin, 1 mm apart, each as wide as
// the larger of the field's display width and its label's length (and a
// masked column as its mask), in average letters of the report font. Numbers and money are right-aligned
// with their sums below (none under an identifier, below); any other column
// is left-aligned, cut to its width, with the count of rows below. A page ends when fewer than 3 lines
// are left, so the totals never start a page alone. The listing has no
// separator rules.
//
// `campos` are field positions of `rs`, in the order of the columns. The
// body walks `rs` from its first row (a row still being typed is posted
// first) and puts the caller's current row back afterwards, also when the
// run fails. `rs` must outlive the run.
void PrepararListagem(TdmR &dmR, RecordSet &rs, const QList<int> &campos, const QString &titulo);

// Whether a column names rather than counts: a key or reference (ID, *_ID),
// a code (CODIGO, CODIGOF, *_CODIGO, *_CODIGOF), an item or document number
// (ITEM, NUMERO, *_NUMERO), a postcode, telephone or registration number
// (CEP, FONE*, CNPJ, IE, ISBN), a version. Such a column is printed as its
// kind is, but a number of this kind is never summed: its total is left
// blank (a text one counts its rows like any text).
bool Identificador(const Field &f);

// Whether the listing offers a field: one the windows show, and not a key
// (ID, *_ID), which the windows keep out of sight.
bool OferecidoNaListagem(const Field &f);

// The average width of one letter of the current font, in millimetres: the
// width of the 52 letters of the alphabet, capital and small, over 52.
double LarguraLetra(const rel::Impressao &p);

// The width of a field's column, in millimetres: the larger of the field's
// display width, its label's length and, for a masked column, the length
// of the mask, in letters.
double LarguraColuna(const Field &f, double larguraLetra);

// The text a left-aligned column prints for the current row: a registration
// number (the "CNPJ" column, CPF or CNPJ) with its mask by its length; a
// non-empty value of a field with an edit mask formatted with the mask; any
// other value as its text.
QString TextoListagem(const Field &f);
