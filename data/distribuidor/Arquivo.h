#pragma once

#include "base/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// The files distributors send: delivery notes and return calls, in four
// kinds named as the user sees them in the file dialog and as the supplier's
// TIPO_ARQUIVO stores them. Each kind's reader is a function from the file's
// bytes (plus the working date and the chosen supplier) to the rows it
// describes and the errors of its lines; none of them touches the database.
namespace distribuidor {

enum class Tipo { Lumentra, Distrib, Sic, Transbanca };

// "Lumentra", "Distrib", "SIC", "Transbanca".
QString NomeTipo(Tipo tipo);
// The kind of a name, in any case; none for another name.
std::optional<Tipo> TipoPorNome(const QString &nome);

struct ItemNota;
struct LeituraNota;

// What a reader needs besides the bytes.
struct Contexto {
    Contexto(const QDate &data = QDate(), int fornecedor = 0) : data(data), fornecedor(fornecedor) {}

    QDate data;         // the working date
    int fornecedor = 0; // CODIGO of the chosen supplier; 0: none chosen (a "Lumentra" line names its own)
    // Where each row goes as soon as its line is read; none: into
    // LeituraNota::itens. An import hands the rows straight to its staging
    // record set, so that a large file is never held as a list of rows too.
    std::function<void(ItemNota &&item, LeituraNota &leitura)> entregar;
};

// A line the reader refused: its number in the file (from 1) and why.
struct ErroLinha {
    int linha = 0;
    QString texto;
};

// One line of a delivery or return-call file, as the staging record set
// holds it.
struct ItemNota {
    int linha = 0; // the file's line number it came from
    int item = 0;  // running count of the rows read, from 1 (a return call's: the file's item number)
    int fornecedor = 0;
    int notaCodigof = 0;
    int ceCodigof = 0; // return calls: the distributor's call number
    int produtoCodigof = 0;
    QString produtoNome;
    int edicaoCodigof = 0;
    QString edicaoCapa;
    QString tituloCapa;
    int remessa = 0;
    Currency preco;
    Currency desconto;
    QDate lancamento;
    QDate recolhimento;
    QString tipoRecolhimento;
    QString codigoBarras;
    std::optional<int> assuntoCodigo;
    QString assuntoNome;
    QString capa;
    // Why the row will not be entered as the file gives it, found while
    // reading (a return call's discount that cannot be computed).
    QString erro;
};

// For the files that name neither a subject nor a cover picture (Distrib,
// Transbanca): subject 1 ("Revista"), and the cover picture named by the
// distributor's product code in 8 digits followed by its edition code in 4.
void AssuntoECapaPadrao(ItemNota &item);

// What a delivery or return-call file holds.
struct LeituraNota {
    QVector<ItemNota> itens; // empty when the context's `entregar` took the rows
    QVector<ErroLinha> erros;
    bool vazio = false; // the file has no lines at all
    // The point code the file is addressed to, as written ("" when the kind
    // carries none), checked against the supplier's CODIGOF before entering.
    QString ponto;
    // "Lumentra": the first line taken is of record type 3 (a return call).
    bool chamadaEncalhe = false;
    // "Lumentra": the record type of the first line taken ("1", "2", "3").
    QString registro;
    // "Lumentra": the supplier code of the first line taken (0: none).
    int fornecedorPrimeiraLinha = 0;
};

// The readers of delivery files, one per kind.
LeituraNota LerNotaLumentra(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerNotaSic(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerNotaTransbanca(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerNotaDistrib(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerNota(Tipo tipo, const QByteArray &dados, const Contexto &contexto);

// The readers of return-call files, one per kind.
LeituraNota LerChamadaLumentra(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerChamadaSic(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerChamadaTransbanca(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerChamadaDistrib(const QByteArray &dados, const Contexto &contexto);
LeituraNota LerChamada(Tipo tipo, const QByteArray &dados, const Contexto &contexto);

// ---- What the readers share ----------------------------------------------------------

struct Recusa;

// The loop of every reader: each non-blank line of the file goes, with the
// reading so far, to `ler`, which returns the row it gives (its `linha` is
// set here) or none to skip the line, or throws Recusa to refuse it; a
// refusal is recorded with the line's number and the reading goes on. The
// row goes where the context sends it (Entregar).
template <class Ler>
LeituraNota LerCadaLinha(Tipo tipo, const QByteArray &dados, const Contexto &contexto, Ler &&ler);

// The lines of a file of the kind, handed to `cada` one at a time with
// their numbers (from 1): with a byte-order mark, in the encoding it names
// (the mark dropped); without one, "Distrib" one byte a character with zero
// bytes dropped, the others in Windows-1252. A line break at the end adds no
// empty line. Without a mark each line is decoded from the bytes only when
// its turn comes: a file is never held as text whole, nor as a list of
// lines. Returns how many lines there are.
qsizetype CadaLinha(Tipo tipo, const QByteArray &dados, const std::function<void(int numero, const QString &linha)> &cada);

// A row read goes to the context's `entregar`, else into the reading's rows.
void Entregar(const Contexto &contexto, ItemNota &&item, LeituraNota &leitura);

// The working date's day, month and two-digit year written one after the
// other and read as one number (11 December 2026: 111226); none for an
// invalid date.
std::optional<int> Ddmmyy(const QDate &data);

// A line's refusal: the reader catches it and records it with the line.
struct Recusa {
    QString texto;
};

// Strict readers of a field's text; each throws Recusa naming `campo` and
// the text when it does not convert. No grouping separators anywhere: a
// "1.000" is refused, not read as a thousand.
// Whole number of up to 9 digits, no sign (codes and quantities).
int Inteiro(const QString &texto, const QString &campo);
// Decimal number with an optional decimal comma, as these files write them.
Currency Decimal(const QString &texto, const QString &campo);
// Whole number of cents ("350" is 3,50).
Currency Centavos(const QString &texto, const QString &campo);
// "dd/mm/yyyy".
QDate DataBarra(const QString &texto, const QString &campo);
// "yyyymmdd".
QDate DataCompacta(const QString &texto, const QString &campo);
// A text that must not be empty.
QString Obrigatorio(const QString &texto, const QString &campo);

// Field `n` (from 1) of a line split at `separador`, trimmed; throws Recusa
// when the line has fewer fields.
QString Campo(const QString &linha, int n, QChar separador);
// Characters `de` to `ate` (from 1, inclusive) of a fixed-width line, trimmed;
// throws Recusa when the line is shorter than `ate`.
QString Posicoes(const QString &linha, int de, int ate);

// The discount a cost gives on a price, as a percentage of the price:
// exact decimals kept to four places (rounded half to even), or its whole
// part; 0 when the price is 0.
Currency DescontoDecimal(Currency preco, Currency custo);
Currency DescontoInteiro(Currency preco, Currency custo);

// The text cut to `tamanho` characters (the staging field's size).
QString Cortar(const QString &texto, int tamanho);

// The point code of a file differs from the supplier's CODIGOF: compared as
// numbers when the file's code is one ("00123" is 123), else as text.
bool PontoDiferente(const QString &ponto, int codigof);

template <class Ler>
LeituraNota LerCadaLinha(Tipo tipo, const QByteArray &dados, const Contexto &contexto, Ler &&ler)
{
    LeituraNota leitura;
    const qsizetype linhas = CadaLinha(tipo, dados, [&](int numero, const QString &linha) {
        if (linha.trimmed().isEmpty()) {
            return;
        }
        std::optional<ItemNota> item;
        try {
            item = ler(linha, leitura);
        } catch (const Recusa &r) {
            leitura.erros.append({numero, r.texto});
            return;
        }
        if (item) {
            item->linha = numero;
            Entregar(contexto, std::move(*item), leitura);
        }
    });
    leitura.vazio = linhas == 0;
    return leitura;
}

} // namespace distribuidor
