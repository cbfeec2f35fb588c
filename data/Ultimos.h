#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QString>

class RecordSet;

// The last values typed on item lines, which the next line inherits. They
// change only when a line is saved. The note's belong to delivery lines
// alone and the call's to return-call lines; the others are shared.
struct Ultimos {
    int NotaID = 0;
    int NotaCodigo = 0;
    int NotaCodigof = 0;
    int CEID = 0;
    int CECodigo = 0;
    int CECodigof = 0;
    int Item = 0;
    int FornecedorID = 0;
    int FornecedorCodigo = 0;
    int FornecedorCodigof = 0;
    QString FornecedorNome;
    int EditoraID = 0;
    int EditoraCodigo = 0;
    QString EditoraNome;
    int AutorID = 0;
    int AutorCodigo = 0;
    QString AutorNome;
    int AssuntoID = 0;
    int AssuntoCodigo = 0;
    QString AssuntoNome;
    int GrupoID = 0;
    int GrupoCodigo = 0;
    QString GrupoNome;
    QDate Lancamento;
    QDate Recolhimento;
    Currency Desconto;

    // Forgets them: the values of the start-up (dates: the working date
    // `hoje`, also what a line whose dates were left empty inherits).
    void zerar(QDate hoje);
    // The values every item line shares (delivery and return-call lines):
    // into a new line (its note or call, the item number + 1, supplier,
    // catalogues, dates, discount), and from a line just saved.
    void herdar(RecordSet &linha) const;
    void lembrar(const RecordSet &linha);

private:
    QDate m_hoje;
};
