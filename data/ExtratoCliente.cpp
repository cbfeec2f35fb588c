/*
 * Reads a customer's statement in one read-only snapshot and lays it out for the roll printer.
 * LerExtratoCliente first reads the customer row, then the period's movements in date order. It
 * then sums the counted movements from the first listed day on and uses the sums to walk the
 * stored balance back to an opening balance. From that it rebuilds the running balance row by row.
 * LinhasBobinaExtrato only formats a statement already read, and ExtratoCliente::produto builds
 * the product text for a single row.
 */
#include "data/ExtratoCliente.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "db/Connection.h"
#include "db/Statement.h"

QString ExtratoCliente::produto(const Linha &l, bool tituloCapa)
{
    // Example: a row with an edition, product "Jornal" and cover title "Edição Extra" gives
    // "Jornal,edição extra" when the title is asked for; a title or note made only of blanks is
    // left off.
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
    // All queries below read the same committed state, so the stored balance and the summed
    // movements agree.
    db::TransactionGuard snapshot(c, db::TransactionMode::ReadOnlySnapshot);

    const db::QueryResult cliente = c.query(
        QStringLiteral("SELECT CODIGO, NOME, SALDO, EMAIL FROM CLIENTE WHERE CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), codigo}});
    if (cliente.rows.isEmpty()) {
        // Raised before any movement is read.
        throw Erro(QStringLiteral("Não encontrou"));
    }
    e.codigo = cliente.rows[0][0].toInt();
    e.nome = cliente.rows[0][1].toString();
    e.saldoAtual = currencyOf(cliente.rows[0][2]);
    e.email = cliente.rows[0][3].toString();

    QString sql = QStringLiteral(
        "SELECT P.NOME PRODUTO_NOME, E.CODIGO EDICAO_CODIGO, E.TITULO_CAPA, E.EDICAO_CAPA, H.CODIGO HISTORICO_CODIGO, "
        "H.NOME HISTORICO_NOME, H.CREDITO_DEBITO, M.COMPLEMENTO, M.QUANTIDADE, M.VALOR, M.DATA, M.HORA "
        "FROM MOVIMENTO M JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
        "JOIN HISTORICO H ON H.ID = M.HISTORICO_ID LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
        "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE L.CODIGO = :CLIENTE_CODIGO ");
    // Each date bound is added only when given, with its own parameter, so a missing bound reads
    // from the first movement or up to the last one.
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
    // Columns are found by their alias, not by their position in the SELECT.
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
        const Currency valor = currencyOf(row[cValor]);
        // Anything other than "C" is a debit and is stored negative: a debit of 10.00 is kept as
        // -10.00.
        l.valor = row[cCd].toString() == u"C" ? valor : -valor;
        // Must stay the same test as the WHERE of the sums query below, or the opening balance and
        // the running balance would not agree.
        l.conta = l.historicoCodigo >= 8 || !l.temEdicao;
        e.linhas.append(l);
        e.somaQuantidade += l.quantidade;
    }
    // With no rows there is no first day to sum from, so saldoInicial and the row balances keep
    // their defaults.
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
    const Currency debito = somas.rows.isEmpty() ? Currency() : currencyOf(somas.rows[0][0]);
    const Currency credito = somas.rows.isEmpty() ? Currency() : currencyOf(somas.rows[0][1]);
    // Worked example: saldoAtual 100.00 with debits of 30.00 and credits of 50.00 since the first
    // listed day gives 100 + 30 − 50 = 80.00 to start from. A counted credit row of 2 × 25.00 then
    // takes the balance to 130.00.
    e.saldoInicial = e.saldoAtual + debito - credito;
    Currency saldo = e.saldoInicial;
    for (ExtratoCliente::Linha &l : e.linhas) {
        if (l.conta) {
            // A row that does not count still shows the balance so far, unchanged.
            saldo = saldo + l.valor * l.quantidade;
        }
        l.saldo = saldo;
    }
    snapshot.commit();
    return e;
}

QStringList LinhasBobinaExtrato(const ExtratoCliente &e, const QStringList &cabecalho, const QStringList &mensagens,
                                const OpcoesExtrato &opcoes)
{
    // 48 dashes, the width of the roll; the column widths below add up to it (5+2+6+1+14+4+8+8).
    const QString traco(48, u'-');
    QStringList l = cabecalho;
    l << QStringLiteral("Cliente %1 %2").arg(e.codigo).arg(e.nome) << traco;
    using C = ColunaBobina;
    l << LinhaBobina({C::Texto(QStringLiteral("Data"), 5), C::Texto(QStringLiteral("H"), 2),
                      C::Numero(QStringLiteral("Edicao"), 6), C::Texto(QString(), 1), C::Texto(QStringLiteral("Produto"), 14),
                      C::Numero(QStringLiteral("Qtde"), 4), C::Numero(QStringLiteral("Valor"), 8),
                      C::Numero(QStringLiteral("Saldo"), 8)})
      << traco;
    // One letter for each of the program's own history kinds.
    static const QString marcas = QStringLiteral("DCVM123F");
    for (const ExtratoCliente::Linha &r : e.linhas) {
        // Code n picks the n-th character of marcas, so code 3 reads marcas[2]; codes outside 1 to
        // 8 get a blank.
        const QChar marca = r.historicoCodigo >= 1 && r.historicoCodigo <= 8 ? marcas[r.historicoCodigo - 1]
                                                                             : QLatin1Char(' ');
        const QString texto = r.temEdicao ? r.produtoNome : r.historicoNome;
        // "ddMM" writes 5 March as "0503", and the product or history name is cut to the 14
        // columns it has.
        l << LinhaBobina({C::Texto(r.data.toString(QStringLiteral("ddMM")), 5), C::Texto(QString(marca), 2),
                          C::Numero(r.edicaoCapa, 6), C::Texto(QString(), 1), C::Texto(texto.left(14), 14),
                          C::Numero(fmt::numero(u"0", r.quantidade), 4), C::Numero(fmt::numero(u"0.00", r.valor), 8),
                          C::Numero(fmt::numero(u"0.00", r.saldo), 8)});
        const QString extra = r.temEdicao ? r.tituloCapa : r.complemento;
        if (opcoes.tituloCapa && !extra.isEmpty()) {
            // 15 blanks, then the text padded to 30, which makes 45 columns. Unlike produto(),
            // this prints a title made only of blanks, since only an empty one is skipped.
            l << QString(15, u' ') + CompletarDireita(extra, 30);
        }
    }
    l << traco;
    // Widths 11+21+16 again make 48; the middle column shows rows/copies, so 3 rows with 12 copies
    // in all give "3/12".
    l << LinhaBobina(
        {C::Texto(QStringLiteral("Saldo Atual"), 11),
         C::Numero(fmt::numero(u",##0", int(e.linhas.size())) + QLatin1Char('/') + fmt::numero(u",##0", e.somaQuantidade),
                   21),
         C::Numero(fmt::numero(u",##0.00", e.saldoAtual), 16)});
    l << traco;
    RodapeBobina(l, mensagens, opcoes.mensagem, opcoes.recibo);
    // Each of the seven feed lines holds one blank rather than nothing.
    for (int i = 0; i < 7; ++i) {
        l << QStringLiteral(" ");
    }
    return l;
}
