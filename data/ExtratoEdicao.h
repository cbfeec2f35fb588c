#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

class TdmA;

// The edition statement's contents: one edition with its product, and
// everything that moved it - the delivery notes that brought copies, the
// account movements that sold or charged it (those with a seller, a
// customer and a history kind), and the return calls that settled it - in
// the order of their dates. Read in one snapshot of the database.
struct ExtratoEdicao {
    QString produtoCodigo, produtoCodigof, produtoNome;
    QString codigo, codigof, tituloCapa, edicaoCapa;
    Currency preco;

    struct Nota {
        QDate emissao;
        QString codigo, codigof, usuario;
        int remessa = 0;
        Currency preco;
    };
    struct Movimento {
        QDate data;
        QTime hora;
        int quantidade = 0;
        Currency valor;
        QString vendedor, cliente, historico;
    };
    struct Chamada {
        QDate emissao;
        QString codigo, codigof, usuario;
        int remessa = 0, encalhe = 0, venda = 0;
        Currency preco;
    };
    QVector<Nota> notas;
    QVector<Movimento> movimentos;
    QVector<Chamada> chamadas;
};

// The statement of the edition whose ID is `edicaoId`. Raises Erro
// "Não encontrou" when the edition does not exist.
ExtratoEdicao LerExtratoEdicao(TdmA &dm, qint64 edicaoId);
