#pragma once

#include "dataset/RecordSet.h"

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <QString>

class TdmA;

// The header of a distributor's document (a delivery note, a return call):
// a new one is dated with the working date in each of `datas` and starts
// open; its code is the server's and the user who recorded it is set by the
// server, so both are read-only.
void RegrasDocumento(TdmA &dm, RecordSet &rs, std::initializer_list<const char *> datas);

// The item number a new line takes in the document (`documento`: "NOTA" or
// "CE") of key `id`: one after its highest.
int ProximoItem(TdmA &dm, const char *documento, int id);

// The delivery notes (cdsNota): a new note is issued and changed on the
// working date and starts open; its code is the server's and the user who
// created it is recorded by the server, so both are read-only.
void RegrasNota(TdmA &dm, RecordSet &rs);

// The delivery lines (cdsNotaItem). One line shows and edits the note, the
// edition, the edition's product and the product's supplier and catalogues,
// so that the rules below and the save hook create or update all of them:
//
// - look-ups of the note by its code, of the supplier and catalogues (see
//   Referencias.h), and, while a line is being inserted, of the product by
//   code, distributor code, name or bar code (a bar code's digits after the
//   13th are the edition's add-on). A look-up fills every product column the
//   save writes back, and fills all of its fields or none;
// - a new line inherits the last values saved (note, item number + 1,
//   supplier, catalogues, dates, discount) from the data module;
// - before a post, the keys of a new note, product, edition and line are
//   drawn from their sequences and missing codes as MAX(CODIGO) + 1 (drawn
//   for the user: a code another workstation takes meanwhile is drawn again
//   on saving, and the codes and cover number copied from it follow);
// - each posted line is saved at once; only a saved line's values are
//   remembered for the next one. The save (the provider's hook) first
//   updates, or inserts when they do not exist yet, the note, the product
//   and the edition the line describes, in that order and in the line's
//   transaction; a deleted line removes only its own row;
// - REMESSA_BRUTO and REMESSA_LIQUIDO are calculated.
//
// Attach once the fields are defined (the first open of the set).
void RegrasNotaItem(TdmA &dm, RecordSet &rs);

// What the pickers copy into the line being inserted, from the current row
// of another record set. Each returns false and changes nothing when the
// row may not be used (a closed note, an inactive supplier) or has no code.
//
// The note: ID, code and distributor code, only an open one.
bool NotaNoItem(RecordSet &item, const RecordSet &nota);
// The supplier: ID, codes and name, only an active one.
bool FornecedorNoItem(RecordSet &item, const RecordSet &fornecedor);
// A publisher, author, subject or group (`tabela` "EDITORA"…): ID, code, name.
bool CatalogoNoItem(RecordSet &item, const RecordSet &catalogo, const QString &tabela);
// The product with every column of it the save writes back: codes, name,
// supplier and catalogues, discount, minimum and shelf location. With
// `completo` (chosen in the products window) also its bar code, followed by
// the cover edition number when the line has one, ISBN and price; otherwise
// (pasted) those three only where the line has none.
bool ProdutoNoItem(RecordSet &item, const RecordSet &produto, bool completo);
// The edition's distributor code, cover title, bar code, ISBN, price and
// cover file; not its key nor code (the line still creates its edition).
bool EdicaoNoItem(RecordSet &item, const RecordSet &edicao);

// Marks as closed those of the notes `ids` that are still open, in one
// transaction; returns how many were closed.
int FecharNotas(TdmA &dm, const QList<int> &ids);
// The same for any document with an S/N FECHADA column (NOTA, CE): the
// still-open ones among `ids`, in one transaction.
int FecharDocumentos(TdmA &dm, const QString &tabela, const QList<int> &ids);
