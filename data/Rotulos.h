#pragma once

#include <QString>

// The display label of a column of a data-module record set: each word of
// the column name (words separated by "_") in its Portuguese spelling,
// joined by single blanks ("PRODUTO_CODIGO" -> "Produto Código").
//
// ID, UF, CEP, CNPJ, IE, ISBN and SQL on their own have no label and show
// the column name. Inside a longer name these acronyms stay upper case
// ("NOTA_ID" -> "Nota ID"). A word outside the vocabulary keeps its letters
// with only the first one upper case ("ETIQUETA" -> "Etiqueta").
// FORNECEDOR_NOME of cdsCEItem carries its own label, "Fernecedor Nome".
QString RotuloCampo(const QString &recordSet, const QString &column);
