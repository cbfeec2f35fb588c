#include "data/ExtratoCliente.h"

#include "data/A.h"
#include "data/Erro.h"
#include "db/Connection.h"
#include "db/Statement.h"

namespace {

Currency dinheiro(const QVariant &v)
{
    return v.isNull() ? Currency() : v.value<Currency>();
}

} // namespace

QString ExtratoCliente::produto(const Linha &l, bool tituloCapa)
{
    const QString nome = l.temEdicao ? l.produtoNome : l.historicoNome;
    const QString extra = l.temEdicao ? l.tituloCapa : l.complemento;
    if (tituloCapa && !extra.trimmed().isEmpty()) {
        return nome + QLatin1Char(',') + extra.toLower();
    }
    return nome;
}

ExtratoCliente LerExtratoCliente(TdmA &dm, int codigo, std::optional<QDate> inicio, std::optional<QDate> fim)
{
    db::Connection &c = dm.Conexao();
    ExtratoCliente e;
    db::TransactionGuard snapshot(c, db::TransactionMode::ReadOnlySnapshot);

    const db::QueryResult cliente =
        c.query(QStringLiteral("SELECT CODIGO, NOME, SALDO, EMAIL FROM CLIENTE WHERE CODIGO = :CODIGO"),
                {{QStringLiteral("CODIGO"), codigo}});
    if (cliente.rows.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou"));
    }
    e.codigo = cliente.rows[0][0].toInt();
    e.nome = cliente.rows[0][1].toString();
    e.saldoAtual = dinheiro(cliente.rows[0][2]);
    e.email = cliente.rows[0][3].toString();

    QString sql = QStringLiteral(
        "SELECT P.NOME PRODUTO_NOME, E.CODIGO EDICAO_CODIGO, E.TITULO_CAPA, E.EDICAO_CAPA, H.CODIGO HISTORICO_CODIGO, "
        "H.NOME HISTORICO_NOME, H.CREDITO_DEBITO, M.COMPLEMENTO, M.QUANTIDADE, M.VALOR, M.DATA, M.HORA "
        "FROM MOVIMENTO M JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
        "JOIN HISTORICO H ON H.ID = M.HISTORICO_ID LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
        "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE L.CODIGO = :CLIENTE_CODIGO ");
    QVariantMap params{{QStringLiteral("CLIENTE_CODIGO"), codigo}};
    if (inicio) {
        sql += QStringLiteral("AND M.DATA >= :INICIO ");
        params.insert(QStringLiteral("INICIO"), *inicio);
    }
    if (fim) {
        sql += QStringLiteral("AND M.DATA <= :FIM ");
        params.insert(QStringLiteral("FIM"), *fim);
    }
    sql += QStringLiteral("ORDER BY M.DATA, M.HORA, M.ID");
    const db::QueryResult r = c.query(sql, params);
    const auto col = [&r](const char *n) { return r.indexOf(QString::fromLatin1(n)); };
    const int cProduto = col("PRODUTO_NOME"), cEdicao = col("EDICAO_CODIGO"), cTitulo = col("TITULO_CAPA"),
              cCapa = col("EDICAO_CAPA"), cHistCodigo = col("HISTORICO_CODIGO"), cHistNome = col("HISTORICO_NOME"),
              cCd = col("CREDITO_DEBITO"), cComplemento = col("COMPLEMENTO"), cQuantidade = col("QUANTIDADE"),
              cValor = col("VALOR"), cData = col("DATA");
    for (const QVector<QVariant> &row : r.rows) {
        ExtratoCliente::Linha l;
        l.data = row[cData].toDate();
        l.historicoCodigo = row[cHistCodigo].toInt();
        l.historicoNome = row[cHistNome].toString();
        l.complemento = row[cComplemento].toString();
        l.temEdicao = !row[cEdicao].isNull();
        l.edicaoCapa = row[cCapa].toString();
        l.produtoNome = row[cProduto].toString();
        l.tituloCapa = row[cTitulo].toString();
        l.quantidade = row[cQuantidade].toInt();
        const Currency valor = dinheiro(row[cValor]);
        l.valor = row[cCd].toString() == u"C" ? valor : -valor;
        l.conta = l.historicoCodigo >= 8 || !l.temEdicao;
        e.linhas.append(l);
        e.somaQuantidade += l.quantidade;
    }
    if (e.linhas.isEmpty()) {
        snapshot.commit();
        return e;
    }

    // The stored balance taken back over every counted movement from the
    // first listed day on (later ones too, when the period has an end).
    const db::QueryResult somas = c.query(
        QStringLiteral("SELECT SUM(CASE H.CREDITO_DEBITO WHEN 'D' THEN M.VALOR * M.QUANTIDADE ELSE 0 END), "
                       "SUM(CASE H.CREDITO_DEBITO WHEN 'C' THEN M.VALOR * M.QUANTIDADE ELSE 0 END) "
                       "FROM MOVIMENTO M JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
                       "JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
                       "WHERE (H.CODIGO >= 8 OR M.EDICAO_ID IS NULL) AND L.CODIGO = :CLIENTE_CODIGO "
                       "AND M.DATA >= :DATA_DE"),
        {{QStringLiteral("CLIENTE_CODIGO"), codigo}, {QStringLiteral("DATA_DE"), e.linhas.first().data}});
    const Currency debito = somas.rows.isEmpty() ? Currency() : dinheiro(somas.rows[0][0]);
    const Currency credito = somas.rows.isEmpty() ? Currency() : dinheiro(somas.rows[0][1]);
    e.saldoInicial = e.saldoAtual + debito - credito;
    Currency saldo = e.saldoInicial;
    for (ExtratoCliente::Linha &l : e.linhas) {
        if (l.conta) {
            saldo = saldo + l.valor * l.quantidade;
        }
        l.saldo = saldo;
    }
    snapshot.commit();
    return e;
}
