#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class TdmA;

// A customer's statement: the account movements of one customer over a
// period with a running balance, and the customer's current balance.
//
// Everything is read in one read-only snapshot of the database, so that the
// parts add up: the opening balance is the stored balance taken back over
// the counted movements from the first listed day on, and with no end date
// the running balance after the last row is the stored balance itself.
// A movement counts towards the balance as the balance trigger counts it:
// a history kind of CODIGO 8 or more, or any kind without an edition; a
// movement of kinds 1 to 7 that refers to an edition is listed without
// moving the balance. Sums over no movement are 0.
struct ExtratoCliente {
    struct Linha {
        QDate data;
        int historicoCodigo = 0;
        QString historicoNome;
        QString complemento;
        bool temEdicao = false;
        QString edicaoCapa;
        QString produtoNome;
        QString tituloCapa;
        int quantidade = 0;
        Currency valor; // signed: credit +, debit −
        bool conta = false;
        Currency saldo; // running balance after this row
    };

    int codigo = 0;
    QString nome;
    QString email;
    Currency saldoAtual; // CLIENTE.SALDO in the same snapshot
    Currency saldoInicial;
    QVector<Linha> linhas; // by DATA, HORA
    int somaQuantidade = 0;

    // The text of the "Produto" column: the product (or the history kind's
    // name for a movement without an edition), with `tituloCapa` followed
    // by "," and the cover title (or the movement's note) in lower case.
    static QString produto(const Linha &l, bool tituloCapa);
};

// The statement of the customer with this CODIGO, between `inicio` and `fim`
// (each bound only when given). Raises Erro "Não encontrou" for an unknown
// customer; an empty `linhas` when nothing was moved in the period.
ExtratoCliente LerExtratoCliente(TdmA &dm, int codigo, std::optional<QDate> inicio, std::optional<QDate> fim);

// What the statement adds besides its rows.
struct OpcoesExtrato {
    bool tituloCapa = false; // the cover title (or the movement's note) with the product
    bool mensagem = false;   // the shop's four message lines
    bool recibo = false;     // a line for the customer's receipt
};

// The statement for the roll printer, 48 columns: `cabecalho` (the roll
// heading every roll report opens with), the customer, the rows, "Saldo
// Atual", the non-empty `mensagens` and the receipt lines as chosen, and
// seven blank lines to tear it off (no cut command: the statement is
// written without the receipt's framing).
QStringList LinhasBobinaExtrato(const ExtratoCliente &e, const QStringList &cabecalho, const QStringList &mensagens,
                                const OpcoesExtrato &opcoes);
