/*
 * Reads one edition together with every delivery-note item, account movement and return-call item
 * that refers to it, all in one read-only snapshot, and copies the rows into ExtratoEdicao. All
 * four queries run and the snapshot is committed before any value is converted, so the copying
 * works only on results already held. Columns are read by position, so each SELECT list must keep
 * the order of the struct fields it fills.
 */
#include "data/ExtratoEdicao.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "db/Connection.h"
#include "db/Statement.h"

ExtratoEdicao LerExtratoEdicao(TdmA &dm, qint64 edicaoId)
{
    db::Connection &c = dm.Conexao();
    const QVariantMap id{{QStringLiteral("EDICAO_ID"), edicaoId}};
    db::TransactionGuard snapshot(c, db::TransactionMode::ReadOnlySnapshot);
    const db::QueryResult e = c.query(
        QStringLiteral("SELECT P.CODIGO, P.CODIGOF, P.NOME, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, E.PRECO "
                       "FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE E.ID = :EDICAO_ID"),
        id);
    if (e.rows.isEmpty()) {
        // Raised before the three section queries run.
        throw Erro(QStringLiteral("Não encontrou"));
    }
    // Each section in the order of its dates; rows of the same date in the
    // order they were entered.
    const db::QueryResult n = c.query(
        QStringLiteral("SELECT N.EMISSAO, N.CODIGO, N.CODIGOF, N.USUARIO, I.REMESSA, E.PRECO "
                       "FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                       "WHERE I.EDICAO_ID = :EDICAO_ID ORDER BY N.EMISSAO, I.ID"),
        id);
    const db::QueryResult m = c.query(
        QStringLiteral("SELECT M.DATA, M.HORA, M.QUANTIDADE, M.VALOR, V.NOME VENDEDOR_NOME, L.NOME CLIENTE_NOME, "
                       "H.NOME HISTORICO_NOME FROM MOVIMENTO M JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                       "JOIN CLIENTE L ON L.ID = M.CLIENTE_ID JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
                       "WHERE M.EDICAO_ID = :EDICAO_ID ORDER BY M.DATA, M.HORA, M.ID"),
        id);
    const db::QueryResult ce = c.query(
        QStringLiteral("SELECT C.EMISSAO, C.CODIGO, C.CODIGOF, C.USUARIO, I.REMESSA, I.ENCALHE, I.VENDA, E.PRECO "
                       "FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                       "WHERE I.EDICAO_ID = :EDICAO_ID ORDER BY C.EMISSAO, I.ID"),
        id);
    // Committed as soon as the reads are done; nothing below uses the connection.
    snapshot.commit();

    ExtratoEdicao x;
    // Only the first row of the edition query is used.
    const QVector<QVariant> &h = e.rows[0];
    x.produtoCodigo = h[0].toString();
    x.produtoCodigof = h[1].toString();
    x.produtoNome = h[2].toString();
    x.codigo = h[3].toString();
    x.codigof = h[4].toString();
    x.tituloCapa = h[5].toString();
    x.edicaoCapa = h[6].toString();
    x.preco = currencyOf(h[7]);
    for (const QVector<QVariant> &r : n.rows) {
        // The brace order follows Nota's fields: emissao, codigo, codigof, usuario, remessa,
        // preco. The price is the edition's own E.PRECO, repeated on every row.
        x.notas.append({r[0].toDate(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toInt(), currencyOf(r[5])});
    }
    for (const QVector<QVariant> &r : m.rows) {
        x.movimentos.append({r[0].toDate(), r[1].toTime(), r[2].toInt(), currencyOf(r[3]), r[4].toString(), r[5].toString(),
                             r[6].toString()});
    }
    for (const QVector<QVariant> &r : ce.rows) {
        x.chamadas.append({r[0].toDate(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toInt(), r[5].toInt(),
                           r[6].toInt(), currencyOf(r[7])});
    }
    return x;
}
