#pragma once

#include <QList>
#include <QStringList>

class RecordSet;
class TdmR;
struct GeometriaEtiqueta;

// Address labels of customers, sellers and suppliers: one label per row of
// the window's list, laid left to right and top to bottom on the page.

// The four lines of a label, each with only the parts the record holds:
// NOME + " " + CODIGO; ENDERECO + ", " + NUMERO; BAIRRO; the CEP masked
// "99999-999" + " " + CIDADE + " - " + UF.
struct EnderecoEtiqueta {
    QString nome, codigo, endereco, numero, bairro, cep, cidade, uf;
};
QStringList LinhasEtiqueta(const EnderecoEtiqueta &e);

// The labels of the rows of a party list that have an address (the
// counter's anonymous customer, "Consumidor", has none), in the list's index
// order (by CODIGO when it has none). The list is only read: its current row
// and its order stay as they were.
QList<QStringList> EtiquetasDe(const RecordSet &rs);

// Sets a label run up: the geometry into the data module's label fields, the
// title "Etiqueta", no page header, and TdmR::EtiquetaPrint as the body.
// Without labels raises "Não encontrou registro".
void PrepararEtiquetas(TdmR &dmR, const GeometriaEtiqueta &geometria, const QList<QStringList> &etiquetas);
