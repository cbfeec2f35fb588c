#pragma once

#include "base/Currency.h"
#include "data/Transacao.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Prompt;
class RecordSet;
class TdmA;

// The counter sale without its window: the lines being sold (a local record
// set never sent to the server as such), the customer, the payment kind, the
// amount paid, and applying it all as movements in one transaction.
//
// A line is found by what the seller scans or types into one of its four
// entry fields (bar code, edition code, product name, cover title): the
// field keeps the typed text and the line takes the edition found. A bar
// code, name or title finds only editions with copies in stock while
// `estoque` is on; an edition code finds its edition whatever the stock.
class Venda
{
public:
    // The payment kinds, in the order of the window's choices: the position
    // + 1 is the HISTORICO row of the movement.
    static const QStringList &Historicos();
    static constexpr int Fiado = 8;

    struct Cliente {
        int id = 1; // 1: the anonymous consumer
        int codigo = 1;
        QString nome = QStringLiteral("Consumidor");
        QString cnpj;
        QDate pagamento;
        Currency limite;
        Currency saldo;
    };

    explicit Venda(TdmA &dm);
    ~Venda();
    Venda(const Venda &) = delete;
    Venda &operator=(const Venda &) = delete;

    // cdsVenda: QUANTIDADE, CODIGO_BARRAS, EDICAO_ID, EDICAO_CODIGO,
    // PRODUTO_NOME, TITULO_CAPA, EDICAO_CAPA, PRECO, CAPA, ESTOQUE, MINIMO.
    RecordSet &linhas() const;

    bool estoque = true;
    // Told what the look-ups could not find ("<texto> Não encontrou"), an
    // edition found only without stock ("<name> sem estoque...") and,
    // for an unknown 13-digit code whose product has editions in stock,
    // "<texto> Edição F7" (those editions are then in the data module's
    // edition record set, for the picker).
    std::function<void(const QString &mensagem)> aviso;
    // Told each line while the sale is written ("<edition code> <product>"),
    // with its place in the sale, in the order written (by edition key).
    std::function<void(int linha, const QString &texto)> gravando;

    // Posted lines' copies and amount due (each line's copies × its price).
    int quantidade() const;
    Currency conta() const;

    Cliente cliente;
    int historico = 1;
    Currency total; // what the customer paid
    Currency troco() const { return total - conta(); }

    // The consumer again.
    void consumidor();
    // The customer by code or by a part of the name (the first found);
    // "Não encontrou" when there is none. An empty text is the consumer.
    void clientePorCodigo(const QString &codigo);
    void clientePorNome(const QString &nome);
    // The current customer of a customer record set (cdsCliente).
    bool clienteDe(const RecordSet &clientes);

    // The line being inserted takes the edition of this code, with 1 copy,
    // as typing the code does; false when no line is being inserted.
    bool edicaoDoCodigo(int codigo);

    // The edition the last look-up found only among those with no copies
    // recorded in stock (told "<name> sem estoque..." through `aviso`): the
    // magazine is in the clerk's hand, so F7 sells it (edicaoDoCodigo).
    // 0 when there is none, or once another code was read.
    int edicaoSemEstoque() const;

    // The last sale written (its lines, customer, kind and amount paid), for
    // reprinting its receipt; null before the first.
    const Venda *ultima() const;
    // A copy of the sale as it stands (posted lines only).
    std::unique_ptr<Venda> copia() const;

    // Copies of the edition of the current line in all the posted lines,
    // beyond the copies it has in stock (0: none beyond).
    int alemDoEstoque() const;

    // The in-stock editions of the product whose bar code the last scan
    // found without an edition of its own: what F7 lists for the clerk to
    // choose (the statement of the editions window and its parameters).
    // None once another code was read.
    struct ListaEdicoes {
        QString sql;
        QVariantMap params;
    };
    std::optional<ListaEdicoes> edicoesParaEscolher() const;

    // Whether "Aplicar" may run: a posted line, or a payment into the account
    // of a customer (no lines, an amount, a paying kind).
    bool podeAplicar() const;

    enum class Resultado {
        Aplicada, // written and cleared
        Conferir, // a scanned line was still open: posted, the total changed, nothing written
        Desistiu, // the user declined at the arrears question
    };
    // Writes the sale: one movement a line (or one payment), the seller the
    // logged-in one, all in one transaction, retried whole when another
    // workstation holds a row it needs. A "Fiado" sale is checked against
    // the customer's limit and balance as the database has them at that
    // moment; a customer in arrears for more than 30 days is asked about
    // through `prompt`. A refusal is raised and the sale stays as it was,
    // for another try; once written, the sale is cleared.
    //
    // The lines are written by edition key, whatever the order they were
    // scanned in (the customer's row, for "Fiado", locked before them), so
    // counters selling the same editions queue for them and never hold one
    // each that the other waits for. Their movements still take keys, date
    // and time in the order scanned, and the receipt keeps that order.
    Resultado aplicar(Prompt *prompt);

    // How a sale that met another counter's lock is tried again: almost at
    // once, after a pause of 2 to 6 ms drawn at random and growing to at
    // most 8 to 24 ms (the sale it waited for has just committed; the
    // counters it waited with do not all come back at the same moment, and
    // one that waited long is not left behind by those coming fresh), with
    // no new try 3 s after the first. A row held through a whole lock wait
    // (which Firebird 3 ends, in the stock trigger, after about twice the
    // connection's 2 s) is not another sale: the sale then ends with
    // "Registro em uso por outra estação" after about 4 s.
    Insistencia insistencia{1000, std::chrono::milliseconds(4), std::chrono::milliseconds(16), std::chrono::seconds(3)};

    // Empties the sale: no lines, the consumer, "Dinheiro", nothing paid.
    void limpar();

private:
    // Whether the product with this bar code has editions in stock; when it
    // has, they are what edicoesParaEscolher() lists.
    bool edicoesDoProduto(const QString &barras);

    struct Dados;
    std::unique_ptr<Dados> d;
    TdmA &m_dm;
};
