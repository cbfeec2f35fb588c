#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QString>

class RecordSet;

// What the last line saved of one kind of document (delivery note or
// return call) carried, which the next line of the same kind inherits.
struct UltimaLinha {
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
};

// The last values typed on item lines, which the next line inherits. They
// change only when a line is saved. Delivery lines and return-call lines
// keep their own: a return call's item number, dates or catalogues are no
// proposal for a delivery line, nor the other way round.
struct Ultimos {
    int NotaID = 0;
    int NotaCodigo = 0;
    int NotaCodigof = 0;
    int CEID = 0;
    int CECodigo = 0;
    int CECodigof = 0;
    UltimaLinha nota; // of the last delivery line
    UltimaLinha ce;   // of the last return-call line

    // Forgets them: the values of the start-up (dates: the working date
    // `hoje`, also what a line whose dates were left empty inherits).
    void zerar(QDate hoje);
    // Into a new line, the values of the last line of its kind: its note or
    // call, the item number + 1 (1 when there is no document to continue),
    // supplier, catalogues, dates, discount; and from a line just saved.
    void herdar(RecordSet &linha) const;
    void lembrar(const RecordSet &linha);
    // The values of the kind of document `linha` belongs to.
    UltimaLinha &de(const RecordSet &linha);
    const UltimaLinha &de(const RecordSet &linha) const;
    // The document the last line of that kind belonged to (0: none).
    int documentoDe(const RecordSet &linha) const;
    // A new line typed into another document than the one the last line
    // continued: its item number is that document's next (`proximo`, 1 for
    // a document still to be created). A line being edited keeps its own.
    void numerarNoDocumento(RecordSet &linha, int documento, int proximo) const;

private:
    QDate m_hoje;
};
