#pragma once

#include <QString>

#include <functional>

class RecordSet;
class TdmA;

// The look-ups that fill a row's references to the catalogues and to the
// supplier from what the user types, shared by the product and the item
// record sets so that a code means the same everywhere.

// The LIKE pattern of a typed name: its first 28 characters anywhere in the name.
QString PadraoNome(const QString &texto);

// Publisher, author, subject or group (`tabela` "EDITORA"…): the code typed
// into <T>_CODIGO or a part of the name typed into <T>_NOME finds the
// catalogue row and fills <T>_ID, <T>_CODIGO and <T>_NOME with it; a code or
// name that finds nothing clears the three (the required <T>_ID then stops
// the post).
void RegraCatalogo(TdmA &dm, RecordSet &rs, const QString &tabela);

// The supplier found the same way by FORNECEDOR_CODIGO, FORNECEDOR_CODIGOF or
// FORNECEDOR_NOME; an inactive one is refused with "Fornecedor desativado"
// and the row stays as it was; a found one lends its DESCONTO to the row.
void RegraFornecedor(TdmA &dm, RecordSet &rs);

// Runs a look-up that fills several fields of the row being edited as one
// change: when it raises, every field it changed gets its value back, so a
// refused look-up leaves nothing of itself behind.
void TudoOuNada(RecordSet &rs, const std::function<void()> &busca);
