// Delivery lines keyed through the data module's record set on a real
// server: look-ups, inherited values, drawn codes, the save of note,
// product, edition and line in one transaction, and the stock it moves.

#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/RegrasNotaItem.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kConferente = QStringLiteral("TST_NOTAITEM_C");
const QString kSenha = QStringLiteral("senha1");

Currency dinheiro(const char *texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

} // namespace

class TstNotaItem : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    int m_ativo = 0;   // supplier code
    int m_inativo = 0; // supplier code

    RecordSet &itens() { return *m_dm.cdsNotaItem; }
    Field &campo(const char *nome) { return itens().fieldByName(QString::fromLatin1(nome)); }
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    QString texto(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asString(); }
    int contar(const char *tabela) { return escalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))); }

    void abrirVazio()
    {
        RecordSet &rs = itens();
        if (rs.active() && rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.params.clear();
        rs.open();
    }

    // The supplier and the four catalogues of a line for a new product.
    void catalogos()
    {
        campo("FORNECEDOR_CODIGO").setText(QString::number(m_ativo));
        for (const char *c : {"EDITORA_CODIGO", "AUTOR_CODIGO", "ASSUNTO_CODIGO", "GRUPO_CODIGO"}) {
            campo(c).setText(QStringLiteral("1"));
        }
    }

    // A line of a delivery typed as a clerk does: the product (by the field
    // given), cover number, copies and price when given.
    void linha(const char *chave, const QString &valor, int remessa, const QString &capa = QString(),
               const char *preco = nullptr)
    {
        itens().append();
        if (!capa.isEmpty()) {
            campo("EDICAO_CAPA").setText(capa);
        }
        campo(chave).setText(valor);
        campo("REMESSA").setText(QString::number(remessa));
        if (preco) {
            campo("PRECO").setText(QString::fromLatin1(preco));
        }
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_notaitem")));
        db::Connection &c = m_dm.Conexao();
        c.execute(QStringLiteral("INSERT INTO FORNECEDOR (NOME, CODIGOF, DESCONTO) VALUES ('Distribuidora Ativa', 77, 30)"));
        c.execute(QStringLiteral("INSERT INTO FORNECEDOR (NOME, ATIVO) VALUES ('Distribuidora Parada', 'N')"));
        m_ativo = escalar(QStringLiteral("SELECT CODIGO FROM FORNECEDOR WHERE NOME = 'Distribuidora Ativa'"));
        m_inativo = escalar(QStringLiteral("SELECT CODIGO FROM FORNECEDOR WHERE NOME = 'Distribuidora Parada'"));
        // A periodical with its shelf, minimum and discount; a product of the
        // inactive supplier.
        c.execute(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
            "CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
            "SELECT 501, 8501, 'Revista Semanal', ID, 1, 1, 1, 1, '9771234567003', NULL, 12.5, 25, 2, 'Prateleira 3' "
            "FROM FORNECEDOR WHERE NOME = 'Distribuidora Ativa'"));
        c.execute(QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
            "CODIGO_BARRAS, PRECO, LOCALIZACAO) "
            "SELECT 502, 8502, 'Gibi Parado', ID, 1, 1, 1, 1, '7890000000502', 3, 'Fundo' "
            "FROM FORNECEDOR WHERE NOME = 'Distribuidora Parada'"));
    }

    void cleanupTestCase()
    {
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        try {
            s.deleteUser(kConferente);
        } catch (const db::DbError &) {
        }
    }

    void init()
    {
        m_dm.ultimos.zerar(m_dm.sessao.Data);
        abrirVazio();
    }

    // A first line creates its note, product and edition; the next ones
    // inherit the note and number; a known product keeps its shelf.
    void entregaDePontaAPonta()
    {
        const int notas = contar("NOTA");
        const int maiorNota = escalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM NOTA"));

        // New product by a name that matches nothing, with the supplier typed.
        itens().append();
        QCOMPARE(campo("ITEM").asInteger(), 1);
        QVERIFY(campo("NOTA_ID").isNull());
        catalogos();
        QCOMPARE(campo("DESCONTO").asCurrency(), dinheiro("30"));
        campo("PRODUTO_NOME").setText(QStringLiteral("Almanaque Inédito"));
        QVERIFY(campo("PRODUTO_ID").isNull());
        campo("CODIGO_BARRAS").setText(QStringLiteral("7899999999991"));
        campo("REMESSA").setText(QStringLiteral("10"));
        campo("PRECO").setText(QStringLiteral("8,00"));
        itens().post();
        QCOMPARE(itens().changeCount(), 0); // saved at once

        QCOMPARE(contar("NOTA"), notas + 1);
        const int nota = campo("NOTA_CODIGO").asInteger();
        QCOMPARE(nota, maiorNota + 1);
        QCOMPARE(campo("NOTA_CODIGOF").asInteger(), nota);
        const int produto = campo("PRODUTO_CODIGO").asInteger();
        QVERIFY(produto > 0);
        QCOMPARE(escalar(QStringLiteral("SELECT CODIGOF FROM PRODUTO WHERE CODIGO = %1").arg(produto)), produto);
        // No cover number and no distributor's edition code: the edition's own code.
        const int edicao = campo("EDICAO_CODIGO").asInteger();
        QCOMPARE(campo("EDICAO_CAPA").asString(), QString::number(edicao));
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 10);
        QCOMPARE(m_dm.ultimos.NotaCodigo, nota);
        QCOMPARE(m_dm.ultimos.nota.Item, 1);

        // A known periodical by its 18-digit code: product, cover number,
        // shelf, minimum and discount from the product, which the save
        // writes back unchanged.
        itens().append();
        QCOMPARE(campo("ITEM").asInteger(), 2);
        QCOMPARE(campo("NOTA_CODIGO").asInteger(), nota);
        QCOMPARE(campo("FORNECEDOR_CODIGO").asInteger(), m_ativo);
        campo("CODIGO_BARRAS").setText(QStringLiteral("977123456700300042"));
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), 501);
        QCOMPARE(campo("PRODUTO_NOME").asString(), QStringLiteral("Revista Semanal"));
        QCOMPARE(campo("EDICAO_CAPA").asString(), QStringLiteral("00042"));
        QCOMPARE(campo("LOCALIZACAO").asString(), QStringLiteral("Prateleira 3"));
        QCOMPARE(campo("MINIMO").asInteger(), 2);
        QCOMPARE(campo("PRECO").asCurrency(), dinheiro("12.5"));
        QCOMPARE(campo("DESCONTO").asCurrency(), dinheiro("25"));
        campo("REMESSA").setText(QStringLiteral("3"));
        itens().post();
        const int edicao2 = campo("EDICAO_CODIGO").asInteger();
        QCOMPARE(texto(QStringLiteral("SELECT LOCALIZACAO FROM PRODUTO WHERE CODIGO = 501")), QStringLiteral("Prateleira 3"));
        QCOMPARE(escalar(QStringLiteral("SELECT DESCONTO FROM PRODUTO WHERE CODIGO = 501")), 25);
        QCOMPARE(escalar(QStringLiteral("SELECT MINIMO FROM PRODUTO WHERE CODIGO = 501")), 2);
        QCOMPARE(texto(QStringLiteral("SELECT CODIGO_BARRAS FROM PRODUTO WHERE CODIGO = 501")),
                 QStringLiteral("9771234567003")); // cut to 13 for the product
        QCOMPARE(texto(QStringLiteral("SELECT CODIGO_BARRAS FROM EDICAO WHERE CODIGO = %1").arg(edicao2)),
                 QStringLiteral("977123456700300042"));
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao2)), 3);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID "
                                        "WHERE N.CODIGO = %1")
                             .arg(nota)),
                 2);

        // Correcting the copies moves the difference; the known product by
        // code takes its own discount.
        QVERIFY(itens().locate(QStringLiteral("EDICAO_CODIGO"), {edicao}));
        itens().edit();
        campo("REMESSA").setText(QStringLiteral("7"));
        itens().post();
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 7);

        itens().last();
        itens().append();
        campo("EDICAO_CAPA").setText(QStringLiteral("43"));
        campo("PRODUTO_CODIGO").setText(QStringLiteral("501"));
        QCOMPARE(campo("DESCONTO").asCurrency(), dinheiro("25"));
        QCOMPARE(campo("CODIGO_BARRAS").asString(), QStringLiteral("977123456700300043"));
        campo("DESCONTO").setText(QStringLiteral("10"));
        campo("PRECO").setText(QStringLiteral("5"));
        campo("REMESSA").setText(QStringLiteral("3"));
        QCOMPARE(campo("REMESSA_BRUTO").displayText(), QStringLiteral("15,00"));
        QCOMPARE(campo("REMESSA_LIQUIDO").displayText(), QStringLiteral("13,50"));
        itens().post();

        // Deleting a line takes only its own row and its copies.
        const int edicoes = contar("EDICAO");
        itens().remove();
        QCOMPARE(itens().applyUpdates(0), 0);
        QCOMPARE(contar("EDICAO"), edicoes);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID "
                                        "WHERE N.CODIGO = %1")
                             .arg(nota)),
                 2);
    }

    // Delivery lines and return-call lines each inherit from the last line
    // of their own kind: a call's item number and dates never reach a
    // delivery line, nor the other way round; the item number continues a
    // document only, and a line moved to another document takes its next.
    void notaEChamadaHerdamCadaUmaOSeu()
    {
        db::Connection &c = m_dm.Conexao();
        const QDate lancamento(2026, 12, 1), recolhimento(2026, 12, 20);
        linha("PRODUTO_CODIGO", QStringLiteral("501"), 5, QStringLiteral("61"));
        campo("LANCAMENTO").setValue(lancamento);
        campo("RECOLHIMENTO").setValue(recolhimento);
        itens().post();
        const int nota = campo("NOTA_CODIGO").asInteger();
        const int edicao = campo("EDICAO_CODIGO").asInteger();
        linha("PRODUTO_CODIGO", QStringLiteral("501"), 5, QStringLiteral("62"));
        QCOMPARE(campo("ITEM").asInteger(), 2);
        QCOMPARE(campo("RECOLHIMENTO").asDate(), recolhimento);
        itens().post();

        // Returns counted meanwhile, on an edition of other dates.
        c.execute(QStringLiteral("UPDATE EDICAO SET LANCAMENTO = '2026-10-01', RECOLHIMENTO = '2026-10-31' "
                                 "WHERE CODIGO = %1")
                      .arg(edicao));
        c.execute(QStringLiteral("INSERT INTO CE (CODIGOF) VALUES (4401)"));
        c.commit();
        const int ce = escalar(QStringLiteral("SELECT CODIGO FROM CE WHERE CODIGOF = 4401"));
        RecordSet &chamada = *m_dm.cdsCEItem;
        chamada.close();
        chamada.commandText = chamada.baseSql + QStringLiteral("WHERE 1 = 2");
        chamada.open();
        chamada.append();
        QCOMPARE(chamada.fieldByName(QStringLiteral("ITEM")).asInteger(), 1); // not the delivery's 3
        QVERIFY(chamada.fieldByName(QStringLiteral("CE_ID")).isNull());
        QCOMPARE(chamada.fieldByName(QStringLiteral("RECOLHIMENTO")).asDate(), m_dm.sessao.Data);
        chamada.fieldByName(QStringLiteral("CE_CODIGO")).setText(QString::number(ce));
        chamada.fieldByName(QStringLiteral("EDICAO_CODIGO")).setText(QString::number(edicao));
        chamada.fieldByName(QStringLiteral("ENCALHE")).setText(QStringLiteral("2"));
        chamada.post();
        QCOMPARE(chamada.changeCount(), 0);
        QCOMPARE(m_dm.ultimos.ce.Item, 1);
        QCOMPARE(m_dm.ultimos.ce.Recolhimento, QDate(2026, 10, 31));

        // The next delivery line continues the delivery with its dates; the
        // next call line continues the call.
        itens().append();
        QCOMPARE(campo("ITEM").asInteger(), 3);
        QCOMPARE(campo("NOTA_CODIGO").asInteger(), nota);
        QCOMPARE(campo("LANCAMENTO").asDate(), lancamento);
        QCOMPARE(campo("RECOLHIMENTO").asDate(), recolhimento);
        chamada.append();
        QCOMPARE(chamada.fieldByName(QStringLiteral("ITEM")).asInteger(), 2);
        QCOMPARE(chamada.fieldByName(QStringLiteral("CE_CODIGO")).asInteger(), ce);
        chamada.cancel();
        chamada.close();

        // Typed into another document: a new note starts at 1, a note with
        // lines up to 7 goes on at 8, the delivery's own at 3 again.
        c.execute(QStringLiteral("INSERT INTO NOTA (CODIGOF) VALUES (4402)"));
        const int outra = escalar(QStringLiteral("SELECT CODIGO FROM NOTA WHERE CODIGOF = 4402"));
        c.execute(QStringLiteral("INSERT INTO NOTA_ITEM (ITEM, REMESSA, NOTA_ID, EDICAO_ID) SELECT 7, 1, N.ID, E.ID "
                                 "FROM NOTA N, EDICAO E WHERE N.CODIGO = %1 AND E.CODIGO = %2")
                      .arg(outra)
                      .arg(edicao));
        c.commit();
        const struct {
            QString nota;
            int item;
        } casos[] = {{QString(), 1}, {QString::number(outra), 8}, {QString::number(nota), 3}};
        for (const auto &caso : casos) {
            campo("NOTA_CODIGO").setText(caso.nota);
            QCOMPARE(campo("ITEM").asInteger(), caso.item);
        }
        itens().cancel();
    }

    // Delivering again an edition the shop has (the same product and cover
    // number, or its full bar code) adds to it: one edition, one stock,
    // which the counter and the return-call scanner then find whole.
    void entregaDeEdicaoExistenteSomaNela()
    {
        linha("CODIGO_BARRAS", QStringLiteral("977123456700300081"), 4);
        itens().post();
        const int edicao = campo("EDICAO_CODIGO").asInteger();
        const int edicoes = contar("EDICAO");
        m_dm.Conexao().execute(QStringLiteral("UPDATE EDICAO SET RECOLHIMENTO = '2027-01-15' WHERE CODIGO = %1").arg(edicao));
        m_dm.Conexao().commit();

        // By the scanner, in a later delivery; by product code and cover number.
        m_dm.ultimos.NotaID = m_dm.ultimos.NotaCodigo = m_dm.ultimos.NotaCodigof = 0;
        linha("CODIGO_BARRAS", QStringLiteral("977123456700300081"), 3);
        QCOMPARE(campo("EDICAO_CODIGO").asInteger(), edicao);
        QCOMPARE(campo("RECOLHIMENTO").asDate(), QDate(2027, 1, 15)); // the edition's, not the last line's
        itens().post();
        linha("PRODUTO_CODIGO", QStringLiteral("501"), 2, QStringLiteral("00081"));
        QCOMPARE(campo("EDICAO_CODIGO").asInteger(), edicao);
        itens().post();
        QCOMPARE(contar("EDICAO"), edicoes);
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 9);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                                        "WHERE E.CODIGO = %1")
                             .arg(edicao)),
                 3);

        // Another cover number typed over it leaves the edition: a new one.
        linha("CODIGO_BARRAS", QStringLiteral("977123456700300081"), 1);
        QCOMPARE(campo("EDICAO_CODIGO").asInteger(), edicao);
        campo("EDICAO_CAPA").setText(QStringLiteral("82"));
        QVERIFY(campo("EDICAO_ID").isNull());
        itens().post();
        QCOMPARE(contar("EDICAO"), edicoes + 1);
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 9);
    }

    // A line the server refuses halfway leaves none of its rows, stays in
    // the window to be corrected, and the next line inherits nothing of it.
    void linhaRecusadaNaoDeixaNada()
    {
        db::Connection &c = m_dm.Conexao();
        c.execute(QStringLiteral("CREATE EXCEPTION E_TESTE_EDICAO 'edicao recusada'"));
        c.execute(QStringLiteral("CREATE TRIGGER TR_TESTE_EDICAO FOR EDICAO BEFORE INSERT AS BEGIN "
                                 "IF (NEW.TITULO_CAPA = 'RECUSAR') THEN EXCEPTION E_TESTE_EDICAO; END"));
        const auto semGatilho = qScopeGuard([&c] {
            c.execute(QStringLiteral("DROP TRIGGER TR_TESTE_EDICAO"));
            c.execute(QStringLiteral("DROP EXCEPTION E_TESTE_EDICAO"));
        });
        m_dm.ultimos.nota.Item = 41;
        const int notas = contar("NOTA");
        const int produtos = contar("PRODUTO");
        const int edicoes = contar("EDICAO");
        const int linhas = contar("NOTA_ITEM");

        linha("PRODUTO_NOME", QStringLiteral("Produto Recusado"), 5, QStringLiteral("1"), "2");
        catalogos();
        campo("TITULO_CAPA").setText(QStringLiteral("RECUSAR"));
        QVERIFY_THROWS_EXCEPTION(Erro, itens().post());
        QCOMPARE(contar("NOTA"), notas);
        QCOMPARE(contar("PRODUTO"), produtos);
        QCOMPARE(contar("EDICAO"), edicoes);
        QCOMPARE(contar("NOTA_ITEM"), linhas);
        QCOMPARE(itens().changeCount(), 1);
        QCOMPARE(m_dm.ultimos.nota.Item, 41);
        QCOMPARE(m_dm.ultimos.NotaID, 0);

        // Corrected, the same line saves whole.
        itens().edit();
        campo("TITULO_CAPA").setText(QStringLiteral("Aceita"));
        itens().post();
        QCOMPARE(itens().changeCount(), 0);
        QCOMPARE(contar("NOTA"), notas + 1);
        QCOMPARE(contar("PRODUTO"), produtos + 1);
        QCOMPARE(contar("EDICAO"), edicoes + 1);
        QCOMPARE(m_dm.ultimos.nota.Item, 1); // no note to continue: a new one, from 1
        QVERIFY(m_dm.ultimos.NotaID > 0);
    }

    // An inactive supplier refuses the look-up and leaves the line as it
    // was, also when met through a product.
    void fornecedorDesativado()
    {
        itens().append();
        campo("FORNECEDOR_CODIGO").setText(QString::number(m_ativo));
        QVERIFY_THROWS_EXCEPTION(Erro, campo("FORNECEDOR_CODIGO").setText(QString::number(m_inativo)));
        QCOMPARE(campo("FORNECEDOR_CODIGO").asInteger(), m_ativo);
        QCOMPARE(campo("FORNECEDOR_NOME").asString(), QStringLiteral("Distribuidora Ativa"));

        campo("PRODUTO_CODIGO").setText(QStringLiteral("501"));
        const QVariant id501 = campo("PRODUTO_ID").value();
        try {
            campo("PRODUTO_CODIGO").setText(QStringLiteral("502"));
            QFAIL("the product of an inactive supplier was taken");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), QStringLiteral("Fornecedor desativado"));
        }
        QCOMPARE(campo("PRODUTO_ID").value(), id501);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), 501);
        QCOMPARE(campo("PRODUTO_NOME").asString(), QStringLiteral("Revista Semanal"));
        QCOMPARE(campo("LOCALIZACAO").asString(), QStringLiteral("Prateleira 3"));
        QCOMPARE(campo("FORNECEDOR_CODIGO").asInteger(), m_ativo);
        itens().cancel();
    }

    // The codes drawn for a new note, product and edition that another
    // workstation takes before the line is saved are drawn again; the codes
    // and cover number copied from them follow.
    void codigoTomadoPorOutraEstacao()
    {
        db::Connection outra;
        outra.open(m_params);
        RecordSet &rs = itens();
        const auto depois = rs.afterPost;
        const auto restaurar = qScopeGuard([&rs, depois] { rs.afterPost = depois; });
        int tomadas[3] = {};
        rs.afterPost = [&](RecordSet &r) {
            tomadas[0] = r.fieldByName(QStringLiteral("NOTA_CODIGO")).asInteger();
            tomadas[1] = r.fieldByName(QStringLiteral("PRODUTO_CODIGO")).asInteger();
            tomadas[2] = r.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
            outra.execute(QStringLiteral("INSERT INTO NOTA (CODIGO) VALUES (%1)").arg(tomadas[0]));
            outra.execute(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                         "ASSUNTO_ID, GRUPO_ID) SELECT %1, 'Outra Estacao', MIN(ID), 1, 1, 1, 1 "
                                         "FROM FORNECEDOR")
                              .arg(tomadas[1]));
            outra.execute(QStringLiteral("INSERT INTO EDICAO (CODIGO, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                         "SELECT %1, ID, 'X', CURRENT_DATE, CURRENT_DATE FROM PRODUTO WHERE CODIGO = %2")
                              .arg(tomadas[2])
                              .arg(tomadas[1]));
            depois(r);
        };
        linha("PRODUTO_NOME", QStringLiteral("Disputado"), 4);
        catalogos();
        rs.post();
        QCOMPARE(rs.changeCount(), 0);
        const int nota = campo("NOTA_CODIGO").asInteger();
        const int produto = campo("PRODUTO_CODIGO").asInteger();
        const int edicao = campo("EDICAO_CODIGO").asInteger();
        QVERIFY(nota > tomadas[0]);
        QVERIFY(produto > tomadas[1]);
        QVERIFY(edicao > tomadas[2]);
        QCOMPARE(campo("NOTA_CODIGOF").asInteger(), nota);
        QCOMPARE(campo("PRODUTO_CODIGOF").asInteger(), produto);
        QCOMPARE(campo("EDICAO_CODIGOF").asInteger(), edicao);
        QCOMPARE(campo("EDICAO_CAPA").asString(), QString::number(edicao));
        QCOMPARE(texto(QStringLiteral("SELECT NOME FROM PRODUTO WHERE CODIGO = %1").arg(produto)),
                 QStringLiteral("Disputado"));
    }

    // A save undone after the new product's row went in (the edition's code
    // taken meanwhile by another workstation) is tried again whole: the
    // product, its key drawn before the first try, is written once.
    void edicaoTomadaDepoisDoProduto()
    {
        db::Connection outra;
        outra.open(m_params);
        RecordSet &rs = itens();
        const auto depois = rs.afterPost;
        const auto restaurar = qScopeGuard([&rs, depois] { rs.afterPost = depois; });
        int tomada = 0;
        rs.afterPost = [&](RecordSet &r) {
            if (tomada == 0) {
                tomada = r.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
                outra.execute(QStringLiteral("INSERT INTO EDICAO (CODIGO, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                             "SELECT %1, ID, 'X', CURRENT_DATE, CURRENT_DATE FROM PRODUTO WHERE CODIGO = 501")
                                  .arg(tomada));
            }
            depois(r);
        };
        const int produtos = contar("PRODUTO");
        linha("PRODUTO_NOME", QStringLiteral("Refeito Inteiro"), 3);
        catalogos();
        rs.post();
        QCOMPARE(rs.changeCount(), 0);
        QVERIFY(tomada > 0);
        QVERIFY(campo("EDICAO_CODIGO").asInteger() > tomada);
        QCOMPARE(contar("PRODUTO"), produtos + 1);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE NOME = 'Refeito Inteiro'")), 1);
        QCOMPARE(escalar(QStringLiteral("SELECT E.REMESSA FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                        "WHERE P.NOME = 'Refeito Inteiro'")),
                 3);
        QCOMPARE(campo("PRODUTO_ID").asInteger(),
                 escalar(QStringLiteral("SELECT ID FROM PRODUTO WHERE NOME = 'Refeito Inteiro'")));
    }

    // What the pickers copy: a known product whole (no longer only its code
    // and name); a closed note and an inactive supplier not at all.
    void seletoresCopiamOProdutoInteiro()
    {
        RecordSet &produtos = *m_dm.cdsProduto;
        produtos.close();
        produtos.commandText = produtos.baseSql + QStringLiteral("WHERE P.CODIGO = 501");
        produtos.open();
        itens().append();
        campo("EDICAO_CAPA").setText(QStringLiteral("44"));
        campo("LOCALIZACAO").setText(QStringLiteral("da linha anterior"));
        QVERIFY(ProdutoNoItem(itens(), produtos, true));
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), 501);
        QCOMPARE(campo("LOCALIZACAO").asString(), QStringLiteral("Prateleira 3"));
        QCOMPARE(campo("FORNECEDOR_CODIGO").asInteger(), m_ativo);
        QCOMPARE(campo("DESCONTO").asCurrency(), produtos.fieldByName(QStringLiteral("DESCONTO")).asCurrency());
        QCOMPARE(campo("MINIMO").asInteger(), 2);
        QCOMPARE(campo("CODIGO_BARRAS").asString(), QStringLiteral("977123456700300044"));

        RecordSet &fornecedores = *m_dm.cdsFornecedor;
        fornecedores.close();
        fornecedores.commandText = QStringLiteral("SELECT * FROM FORNECEDOR WHERE CODIGO = %1").arg(m_inativo);
        fornecedores.open();
        QVERIFY(!FornecedorNoItem(itens(), fornecedores));
        QCOMPARE(campo("FORNECEDOR_CODIGO").asInteger(), m_ativo);
        fornecedores.close();

        RecordSet &notas = *m_dm.cdsNota;
        notas.close();
        notas.commandText = QStringLiteral("SELECT * FROM NOTA WHERE FECHADA = 'S'");
        m_dm.Conexao().execute(QStringLiteral("INSERT INTO NOTA (CODIGOF, FECHADA) VALUES (999, 'S')"));
        notas.open();
        QVERIFY(!NotaNoItem(itens(), notas));
        QVERIFY(campo("NOTA_CODIGOF").asInteger() != 999);
        notas.close();
        produtos.close();
        itens().cancel();
    }

    // Closing notes closes those asked for that are still open, no other.
    void fecharSoAsNotasDadas()
    {
        db::Connection &c = m_dm.Conexao();
        c.execute(QStringLiteral("UPDATE NOTA SET FECHADA = 'N'"));
        const int abertas = escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA"));
        QVERIFY(abertas >= 3);
        const auto ids = c.query(QStringLiteral("SELECT FIRST 2 ID FROM NOTA ORDER BY ID")).rows;
        QCOMPARE(FecharNotas(m_dm, {ids[0][0].toInt(), ids[1][0].toInt(), ids[0][0].toInt()}), 2);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE FECHADA = 'S'")), 2);
        QCOMPARE(FecharNotas(m_dm, {ids[0][0].toInt()}), 0); // already closed
    }

    // A user granted only what keying deliveries needs (the notes, items,
    // editions and products; reading the catalogues) keys a delivery.
    void conferenteComDireitosDoItem()
    {
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        try {
            s.deleteUser(kConferente);
        } catch (const db::DbError &) {
        }
        s.addUser({kConferente, {}, {}, {}, false}, kSenha);
        db::Connection &c = m_dm.Conexao();
        c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO) "
                                 "VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                  {{QStringLiteral("NOME"), kConferente}});
        for (const char *t : {"NOTA_ITEM", "NOTA", "EDICAO", "PRODUTO"}) {
            c.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON %1 TO %2").arg(QLatin1String(t), kConferente));
        }
        for (const char *t : {"FORNECEDOR", "EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}) {
            c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QLatin1String(t), kConferente));
        }
        // What every user of the program reads at start-up.
        for (const char *t : {"CONFIGURAR", "VENDEDOR", "PERMISSAO"}) {
            c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QLatin1String(t), kConferente));
        }
        TdmA dm;
        QVERIFY(testdb::iniciar(dm, m_respostas, m_params, kConferente, kSenha));
        RecordSet &rs = *dm.cdsNotaItem;
        rs.close();
        rs.commandText = rs.baseSql + QStringLiteral("WHERE 1 = 2");
        rs.open();
        rs.append();
        rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(QStringLiteral("977123456700300050"));
        rs.fieldByName(QStringLiteral("REMESSA")).setText(QStringLiteral("6"));
        rs.post();
        QCOMPARE(rs.changeCount(), 0);
        const int edicao = rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger();
        QCOMPARE(escalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE CODIGO = %1").arg(edicao)), 6);
        QCOMPARE(texto(QStringLiteral("SELECT USUARIO FROM NOTA N JOIN EDICAO E ON E.NOTA_ID = N.ID WHERE E.CODIGO = %1")
                           .arg(edicao)),
                 kConferente);
    }
};

QTEST_GUILESS_MAIN(TstNotaItem)
#include "tst_notaitem.moc"
