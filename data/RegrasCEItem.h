#pragma once

#include "base/Currency.h"
#include "dataset/RecordSet.h"

#include <QList>
#include <QString>
#include <QVector>

class TdmA;

// The return-call lines (cdsCEItem). A line is one edition on a return call:
// the copies still open for it (REMESSA), the copies sent back (ENCALHE) and
// the copies declared sold and paid to the distributor (VENDA).
//
// - a new line inherits the last values saved (call, item number + 1,
//   supplier, catalogues, dates, discount) from the data module;
// - typing the call's code finds the call; typing an edition's code,
//   distributor code, bar code, cover title, or its product's code,
//   distributor code or name, while the line is being inserted, finds the
//   edition and fills the whole line with it, its recall kind included
//   (read-only on the line: it is the edition's), and proposes the
//   quantities that settle every open copy:
//     REMESSA = REMESSA - ENCALHE - PAGO of the edition,
//     ENCALHE = its stock on hand, VENDA = sold and not yet paid
//   (a negative proposal leaves the field as it was);
// - ENCALHE and VENDA are checked whenever they change: never negative nor
//   above REMESSA; on a total recall each sets the other to the rest of
//   REMESSA; on a partial recall their sum stays within REMESSA and returned
//   copies are refused unless TdmA::AceitarEncalheParcial is on;
// - before a post the line's key is drawn and the line must name a call
//   that exists and is still open; each posted line is saved at once and
//   only a saved line's values are remembered for the next one;
// - the gross and net values of the three quantities are calculated.
//
// Attach once the fields are defined (the first open of the set).
void RegrasCEItem(TdmA &dm, RecordSet &rs);

// The error text of a line's quantities on a recall of kind `tipo` ("T" or
// "P"), empty when they are acceptable; `aceitarParcial` stands for the
// user's confirmation of returned copies on a partial recall.
QString ConferirEncalheVenda(const QString &tipo, int remessa, int encalhe, int venda, bool aceitarParcial);

// What the pickers put into the line being inserted. Each returns false and
// changes nothing when the line is not being inserted or the row may not be
// used.
//
// The call: ID, code and distributor code, only an open one.
bool ChamadaNoCEItem(RecordSet &item, const RecordSet &ce);
// The edition, through its code, so that the line's edition key, its
// quantities and everything else follow the edition picked.
bool EdicaoNoCEItem(RecordSet &item, const RecordSet &edicao);

// The product, through its code: the line takes the product's first
// edition, as typing the code does, so that the edition key always follows.
bool ProdutoNoCEItem(RecordSet &item, const RecordSet &produto);

// Adds one line for each edition of `codigos` (EDICAO.CODIGO), in that order,
// to the call being entered (the call and item number remembered from the
// last line saved), each filled by the edition look-up, and saves them all in
// one transaction. When any line is refused, or the user cancels the
// progress, no line is added and the remembered values stay as they were.
// Returns how many lines were added.
int InserirEdicoesNaChamada(TdmA &dm, const QList<int> &codigos);

// What the scanner's box of the lines window does with a text read into it,
// over the loaded lines of cdsCEItem:
// - a line whose bar code is the text exactly: its ENCALHE goes up by
//   `quantidade` through the checks (`aceitarParcial` stands for Shift) and
//   the line is saved at once; a refusal raises Erro and leaves the line as
//   it was;
// - else the line of the edition whose code is the text, else the first
//   whose product name begins with it (any case), becomes the current line;
// - else nothing changes.
enum class LeituraEncalhe { Contou, Localizou, NaoEncontrou };
LeituraEncalhe LerEncalhe(TdmA &dm, const QString &texto, int quantidade, bool aceitarParcial);

// Marks as closed those of the calls `ids` that are still open, in one
// transaction; returns how many were closed.
int FecharChamadas(TdmA &dm, const QList<int> &ids);

// The sums of the gross and net values of the loaded lines.
struct TotaisCEItem {
    Currency remessaBruto, remessaLiquido, encalheBruto, encalheLiquido, vendaBruto, vendaLiquido;
};
TotaisCEItem TotalizarCEItem(const RecordSet &itens);

// --- Settling every loaded line at once ---------------------------------------------------

enum class AcaoCEItem {
    ZerarEncalhe,         // total recalls: nothing returned, everything sold
    ZerarVenda,           // total recalls: everything returned, nothing sold
    ZerarEncalheVenda,    // every line: nothing returned nor sold (a total recall returns it all)
    AtualizarEncalheVenda // every line: sold = the edition's unpaid sales (at most REMESSA); the rest
                          // returned on a total recall, nothing returned on a partial one
};

// The end state of each line an action changes, worked out and checked
// before anything is changed.
struct PlanoCEItem {
    AcaoCEItem acao;
    int itens = 0; // the lines the action covers, for the question asked first
    int parciais = 0; // lines of a partial recall the action leaves as they are
    struct Linha {
        int id;
        int encalhe;
        int venda;
    };
    QVector<Linha> alteracoes; // only lines whose quantities change
};

// Works out the action over the loaded lines of cdsCEItem without changing
// anything. Raises Erro (and leaves the set on the line at fault) when a
// line cannot take its end state: a line of a closed call, an edition paid
// beyond its sales ("Venda menor que zero"), a line being edited.
PlanoCEItem PrepararAcaoCEItem(TdmA &dm, AcaoCEItem acao);
// Stores the planned quantities and saves them all in one transaction;
// when the save is refused nothing is saved and the loaded lines get their
// values back. Returns how many lines were changed.
int AplicarAcaoCEItem(TdmA &dm, const PlanoCEItem &plano);
