#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TdmA;

// The return-call report's contents: the lines of one call with any copies
// (received, returned or sold), partial recalls first, then by product and
// distributor's edition code, and the totals at gross price, discount and
// net price. Money is worked in the four-decimal currency: each product and
// each sum rounded to four decimals, ties to even.
struct RelatorioCE {
    struct Linha {
        QDate lancamento;
        int item = 0;
        Currency desconto;
        QString notaCodigof;
        qint64 edicaoCodigof = 0;
        QString edicaoCapa;
        QString produtoNome;
        QString tituloCapa;
        QString tipo; // "P" or "T"
        int remessa = 0, encalhe = 0, venda = 0;
        Currency preco, precoLiquido;
    };
    struct Valores {
        Currency remessa, encalhe, venda;
    };

    int codigo = 0;
    QString codigof;
    QVector<Linha> linhas;
    int somaRemessa = 0, somaEncalhe = 0, somaVenda = 0;
    Valores bruto, liquido;
    std::optional<Currency> descontoUniforme; // none when the lines' discounts differ

    Valores desconto() const
    {
        return {bruto.remessa - liquido.remessa, bruto.encalhe - liquido.encalhe, bruto.venda - liquido.venda};
    }
};

// How the report is asked for in its window.
struct OpcoesRelatorioCE {
    bool espaco = false;        // a blank form for handwritten counts
    bool precoLiquido = false;  // the net price instead of the cover price
    bool precoDecimal4 = false; // the net price with four decimals
    bool totalLiquido = false;  // a line's total at net price
    bool totalDecimal4 = false; // every money total with four decimals
    bool mensagem = false;
    bool recibo = false;
    bool lancamento = false; // roll: a second line with the launch date
    bool tituloCapa = false; // roll: a second line with the cover title

    QString formatoPreco() const;
    QString formatoTotal() const;
};

// The report of the call whose CODIGO is `codigo`, read in one snapshot of
// the database. Raises Erro "Não encontrou" when the call does not exist;
// `linhas` is empty when none of its lines has copies.
RelatorioCE LerRelatorioCE(TdmA &dm, int codigo);

// The roll version, 48 columns: `cabecalho` (the roll heading), the title,
// the lines, the totals, the uniform discount and the chosen message and
// receipt lines. The roll channel adds its opening and its ending.
QStringList LinhasBobinaRelatorioCE(const RelatorioCE &r, const QStringList &cabecalho, const QStringList &mensagens,
                                    const OpcoesRelatorioCE &opcoes);
