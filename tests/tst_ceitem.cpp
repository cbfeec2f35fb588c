// Return-call lines through the data module's record set on a real server:
// editions delivered through the delivery lines and partly sold, a return
// call worked line by line and settled with the bulk actions, its
// settlement file, and the next call of a settled edition.

#include "TestDb.h"
#include "VeltoDb.h"

#include "data/ModuloDados.h"
#include "data/Baixada.h"
#include "data/RegrasCEItem.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a Currency from a decimal written with a point, such as "12.5", so that expected money
// values read like the SQL literals that set the prices.
Currency dinheiro(const char *texto)
{
    return *Currency::parse(QString::fromLatin1(texto));
}

// The settlement file of call 50 once settled, written by hand from the
// layout: widths, alignment, the blanks in place of ";" and line breaks.
const QByteArray Baixada50 =
    "R;     Ponto;Fornecedor;      Nota;        CE;      CodigoBarras;   Produto;  ProdutoF;"
    "NomeProduto                   ;    Edicao;   EdicaoF;TituloCapa                    ;"
    "E.Capa;   Remessa; Devolucao;     Venda;             Preco;  Desconto;Lancamento;Recolhimet;R;"
    "FD ;    Padrao;   Assunto;Nome Assunto                  ;      Item;Capa                          ;\r\n"
    "3;"
    "        77;"
    "         7;"
    "      9001;"
    "      9001;"
    "977123456700300042;"
    "      8601;"
    "       601;"
    "Revista  Semanal              ;"
    "         1;"
    "         1;"
    "Especial  de  ver\xe3o           ;"
    "00042 ;"
    "        10;"
    "         6;"
    "         4;"
    "             12,50;"
    "     20,00;"
    "02/03/2026;"
    "30/03/2026;"
    "T;"
    "I  ;"
    "         0;"
    "         1;"
    "Revista                       ;"
    "         1;"
    "                              ;\r\n"
    "3;"
    "        77;"
    "         7;"
    "      9001;"
    "      9001;"
    "7890000000602     ;"
    "      8602;"
    "       602;"
    "Gibi Mensal                   ;"
    "         2;"
    "         2;"
    "Gibi 7                        ;"
    "7     ;"
    "         8;"
    "         0;"
    "         3;"
    "              5,00;"
    "      0,00;"
    "02/03/2026;"
    "30/03/2026;"
    "P;"
    "I  ;"
    "         0;"
    "         1;"
    "Revista                       ;"
    "         2;"
    "                              ;\r\n"
    "3;"
    "        77;"
    "         7;"
    "      9001;"
    "      9001;"
    "7890000000603     ;"
    "      8603;"
    "       603;"
    "Jornal do Dia                 ;"
    "         3;"
    "         3;"
    "                              ;"
    "315   ;"
    "         6;"
    "         0;"
    "         6;"
    "              3,00;"
    "     10,00;"
    "02/03/2026;"
    "30/03/2026;"
    "T;"
    "I  ;"
    "         0;"
    "         1;"
    "Revista                       ;"
    "         3;"
    "capa3.jpg                     ;\r\n";

using testdb::veltoDb;
using Run = testdb::ExecucaoVeltoDb;

// Reads a written file whole for a byte-by-byte comparison. A file that cannot be opened yields
// the marker "<ausente>" rather than an empty array, so a missing file fails the comparison with a
// readable value.
QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

} // namespace

// Test case on a real database supplied by testdb::Banco, which also provides m_dm and m_params.
// Qt runs the slots in declaration order against one shared database. The editions, calls and
// sales made in initTestCase are what chamadaDePontaAPonta works on. Edition 900 is reset by each
// propostas and quantidades row.
class TstCEItem : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Folder for the settlement files. The final file count expects it to hold only the two files
    // written on success.
    QTemporaryDir m_pasta;
    int m_ce = 0;         // ID of the open call 50
    int m_fechada = 0;    // ID of the closed call 51
    int m_edicao[4] = {}; // IDs of the editions with codes 1, 2, 3 (index = code)

    // The data module's call-line record set, which every case drives through its fields as a user
    // would.
    RecordSet &itens() { return *m_dm.cdsCEItem; }
    Field &campo(const char *nome) { return itens().fieldByName(QString::fromLatin1(nome)); }
    // Runs a query through the module and returns the first column of its first row as an integer,
    // e.g. an ID or a COUNT(*).
    int escalar(const QString &sql) { return m_dm.Pesquisar(sql)->field(0).asInteger(); }
    // Runs SQL on the module's own connection, so the record set sees the changes without a second
    // session.
    void executar(const QString &sql, const QVariantMap &p = {}) { m_dm.Conexao().execute(sql, p); }

    // Reopens the call lines with a WHERE clause appended to the base SQL. "WHERE 1 = 2" gives an
    // empty set to append lines into.
    void abrir(const QString &condicao)
    {
        RecordSet &rs = itens();
        // A line still in Insert or Edit, such as one left after a refused setText, is cancelled
        // before closing so it is not carried into the reopen.
        if (rs.active() && rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.close();
        rs.commandText = rs.baseSql + condicao;
        // Cleared so parameters from a previous filter are not bound to the new command text.
        rs.params.clear();
        rs.open();
    }

    // ENCALHE, VENDA of the call's line of an edition, as saved, and the
    // edition's ENCALHE and PAGO.
    QString gravado(int codigoEdicao)
    {
        // Reads straight from the tables, bypassing the record set. For example, "6/4 edicao 6/4"
        // is a line returning 6 and selling 4, on an edition with ENCALHE 6 and PAGO 4.
        const auto q = m_dm.Pesquisar(
            QStringLiteral("SELECT I.ENCALHE, I.VENDA, E.ENCALHE, E.PAGO FROM CE_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                           "WHERE I.CE_ID = :CE AND E.CODIGO = :CODIGO"),
            {m_ce, codigoEdicao});
        // "-" stands for a call with no line for that edition.
        return q->isEmpty() ? QStringLiteral("-")
                            : QStringLiteral("%1/%2 edicao %3/%4")
                                  .arg(q->field(0).asInteger())
                                  .arg(q->field(1).asInteger())
                                  .arg(q->field(2).asInteger())
                                  .arg(q->field(3).asInteger());
    }
    // The same of the loaded line.
    QString carregado(int codigoEdicao)
    {
        // locate moves the cursor, so after estado() the current line is the last one found.
        if (!itens().locate(QStringLiteral("EDICAO_CODIGO"), {codigoEdicao})) {
            return QStringLiteral("-");
        }
        return QStringLiteral("%1/%2").arg(campo("ENCALHE").asInteger()).arg(campo("VENDA").asInteger());
    }
    // Six strings, saved then loaded, for editions 1 to 3 in turn. Comparing both catches the
    // record set and the database drifting apart.
    QStringList estado()
    {
        QStringList s;
        for (int e = 1; e <= 3; ++e) {
            s << gravado(e) << carregado(e);
        }
        return s;
    }

private slots:
    void initTestCase()
    {
        // Redirects QSettings to the temporary folder before anything reads settings, so the run
        // neither uses nor changes the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_ceitem")));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CODIGOF) VALUES (7, 'Distribuidora Sul', 77)"));
        // Each string heads a PRODUTO value list. The SELECT appends the supplier's ID and 1 for
        // the four other foreign keys. The first name carries a ";" that the file must not keep as
        // a separator.
        const char *const produtos[] = {
            "601, 8601, 'Revista; Semanal', '9771234567003', 12.5, 20",
            "602, 8602, 'Gibi Mensal', '7890000000602', 5, 0",
            "603, 8603, 'Jornal do Dia', '7890000000603', 3, 10",
        };
        for (const char *p : produtos) {
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, CODIGO_BARRAS, PRECO, DESCONTO, "
                                    "FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                                    "SELECT %1, ID, 1, 1, 1, 1 FROM FORNECEDOR WHERE CODIGO = 7")
                         .arg(QLatin1String(p)));
        }

        // The three editions come with a delivery typed on the delivery lines.
        RecordSet &nota = *m_dm.cdsNotaItem;
        // The delivery lines are opened empty so each append is a new delivery rather than an edit
        // of stored rows.
        nota.close();
        nota.commandText = nota.baseSql + QStringLiteral("WHERE 1 = 2");
        nota.params.clear();
        nota.open();
        const struct {
            const char *barras;
            int remessa;
            const char *tipo;
        } entregas[] = {{"977123456700300042", 10, "Total"}, {"7890000000602", 8, "Parcial"}, {"7890000000603", 6, "Total"}};
        for (const auto &e : entregas) {
            nota.append();
            nota.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(QString::fromLatin1(e.barras));
            nota.fieldByName(QStringLiteral("REMESSA")).setText(QString::number(e.remessa));
            nota.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")).setText(QString::fromLatin1(e.tipo));
            nota.fieldByName(QStringLiteral("LANCAMENTO")).setText(QStringLiteral("02/03/2026"));
            nota.fieldByName(QStringLiteral("RECOLHIMENTO")).setText(QStringLiteral("30/03/2026"));
            nota.post();
            // A post leaves no pending changes, so each delivery is saved when posted.
            QCOMPARE(nota.changeCount(), 0);
        }
        nota.close();
        // The editions are created by posting the deliveries. Codes 1 to 3 follow delivery order,
        // which m_edicao relies on.
        for (int codigo = 1; codigo <= 3; ++codigo) {
            m_edicao[codigo] = escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE CODIGO = %1").arg(codigo));
            QVERIFY(m_edicao[codigo] > 0);
        }
        // What the settlement file must clean and pad.
        executar(QStringLiteral("UPDATE EDICAO SET TITULO_CAPA = :T, EDICAO_CAPA = '00042', CAPA = NULL WHERE CODIGO = 1"),
                 {{QStringLiteral("T"), QStringLiteral("Especial; de\r\nverão")}});
        executar(QStringLiteral("UPDATE EDICAO SET TITULO_CAPA = 'Gibi 7', EDICAO_CAPA = '7', CAPA = NULL WHERE CODIGO = 2"));
        // A null title and a cover file name; the file shows blanks and "capa3.jpg" in those
        // columns.
        executar(
            QStringLiteral("UPDATE EDICAO SET TITULO_CAPA = NULL, EDICAO_CAPA = '315', CAPA = 'capa3.jpg' WHERE CODIGO = 3"));

        // Counter sales: 4, 3 and all 6 copies.
        for (const auto &[codigo, vendidos] : {std::pair{1, 4}, std::pair{2, 3}, std::pair{3, 6}}) {
            // HISTORICO_ID 1 with VALOR 0 records the sale only as a quantity.
            executar(QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID, EDICAO_ID, QUANTIDADE, VALOR) "
                                    "VALUES (:V, 1, :E, :Q, 0)"),
                     {{QStringLiteral("V"), m_dm.sessao.VendedorID},
                      {QStringLiteral("E"), m_edicao[codigo]},
                      {QStringLiteral("Q"), vendidos}});
        }
        // The sale was inserted only into MOVIMENTO, yet EDICAO.VENDA reads 4, so the server keeps
        // the edition's sales from the movement rows.
        QCOMPARE(escalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE CODIGO = 1")), 4);

        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (50, 9001)"));
        // Call 51 is stored already closed, for the refusals on closed calls.
        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF, FECHADA) VALUES (51, 9002, 'S')"));
        m_ce = escalar(QStringLiteral("SELECT ID FROM CE WHERE CODIGO = 50"));
        m_fechada = escalar(QStringLiteral("SELECT ID FROM CE WHERE CODIGO = 51"));

        // A spare edition whose stock figures the proposal cases set by hand.
        executar(QStringLiteral("INSERT INTO EDICAO (CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                "SELECT 900, 900, ID, '900', CURRENT_DATE, CURRENT_DATE FROM PRODUTO WHERE CODIGO = 602"));
    }

    // Qt calls this before each test function and each data row. It resets the module's "last
    // used" values and drops the Shift confirmation so one row cannot leak into the next.
    void init()
    {
        m_dm.ultimos.zerar(m_dm.sessao.Data);
        m_dm.AceitarEncalheParcial = false;
    }

    // The quantities proposed for an edition settle every open copy; a
    // negative proposal leaves the field as it was.
    void propostas_data()
    {
        QTest::addColumn<QList<int>>("estoque");  // REMESSA, ENCALHE, VENDA, PAGO of the edition
        QTest::addColumn<QList<int>>("proposta"); // REMESSA, ENCALHE, VENDA of the line
        // The rows agree with REMESSA open = REMESSA − ENCALHE − PAGO, VENDA = VENDA − PAGO and
        // ENCALHE = open − that sale. For the first row: 10−0−1 = 9, 4−1 = 3 and 9−3 = 6.
        QTest::newRow("vendas a pagar") << QList<int>{10, 0, 4, 1} << QList<int>{9, 6, 3};
        // 1−3 = −2 for VENDA, so it stays 0 while ENCALHE takes all 5 open copies.
        QTest::newRow("pago além da venda") << QList<int>{10, 2, 1, 3} << QList<int>{5, 5, 0};
        // 5−4−3 = −2 open copies, so every field stays 0.
        QTest::newRow("já acertada além") << QList<int>{5, 4, 0, 3} << QList<int>{0, 0, 0};
        QTest::newRow("acertada") << QList<int>{10, 6, 4, 4} << QList<int>{0, 0, 0};
    }
    void propostas()
    {
        QFETCH(QList<int>, estoque);
        QFETCH(QList<int>, proposta);
        // The spare edition gets the row's figures first, because the proposal is read when the
        // edition is typed.
        executar(QStringLiteral("UPDATE EDICAO SET REMESSA = %1, ENCALHE = %2, VENDA = %3, PAGO = %4 WHERE CODIGO = 900")
                     .arg(estoque[0])
                     .arg(estoque[1])
                     .arg(estoque[2])
                     .arg(estoque[3]));
        abrir(QStringLiteral("WHERE 1 = 2"));
        itens().append();
        // Typing the code looks the edition up and fills EDICAO_ID and the proposed quantities on
        // the unsaved line.
        campo("EDICAO_CODIGO").setText(QStringLiteral("900"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), escalar(QStringLiteral("SELECT ID FROM EDICAO WHERE CODIGO = 900")));
        QCOMPARE((QList<int>{campo("REMESSA").asInteger(), campo("ENCALHE").asInteger(), campo("VENDA").asInteger()}),
                 proposta);
        // Cancelled so edition 900 never gets a saved line and stays free for the next row.
        itens().cancel();
    }

    // Returned and sold copies against the copies open, on each recall kind.
    void quantidades_data()
    {
        QTest::addColumn<QString>("edicao"); // 1: total recall, 2: partial recall
        QTest::addColumn<QString>("venda");  // typed first, "" for none
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("fica"); // ENCALHE/VENDA afterwards

        // Edition 900 starts at 10 received and 4 sold, so the total-recall proposal is 6/4.
        // Typing 7 returned leaves 10−7 = 3 sold.
        QTest::newRow("total: encalhe dá a venda") << "1"
                                                   << ""
                                                   << "ENCALHE"
                                                   << "7" << false << ""
                                                   << "7/3";
        QTest::newRow("total: venda dá o encalhe") << "1"
                                                   << ""
                                                   << "VENDA"
                                                   << "10" << false << ""
                                                   << "0/10";
        // A refused value leaves the proposal 6/4 in place.
        QTest::newRow("total: encalhe acima") << "1"
                                              << ""
                                              << "ENCALHE"
                                              << "11" << false << "Encalhe maior que remessa"
                                              << "6/4";
        QTest::newRow("total: encalhe negativo") << "1"
                                                 << ""
                                                 << "ENCALHE"
                                                 << "-1" << false << "Encalhe menor que zero"
                                                 << "6/4";
        QTest::newRow("total: venda acima") << "1"
                                            << ""
                                            << "VENDA"
                                            << "11" << false << "Venda maior que remessa"
                                            << "6/4";
        QTest::newRow("total: venda negativa") << "1"
                                               << ""
                                               << "VENDA"
                                               << "-2" << false << "Venda menor que zero"
                                               << "6/4";
        const QString semShift = QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar");
        // Starts from 0 returned and 4 sold; without Shift a nonzero return is refused and the
        // line stays 0/4.
        QTest::newRow("parcial: encalhe sem shift") << "2"
                                                    << "4"
                                                    << "ENCALHE"
                                                    << "3" << false << semShift << "0/4";
        QTest::newRow("parcial: encalhe com shift") << "2"
                                                    << "4"
                                                    << "ENCALHE"
                                                    << "3" << true << ""
                                                    << "3/4";
        // 7 returned + 4 sold = 11 is over the 10 received, so it is refused even with Shift.
        QTest::newRow("parcial: soma acima") << "2"
                                             << "4"
                                             << "ENCALHE"
                                             << "7" << true << "Encalhe + venda maior que remessa"
                                             << "0/4";
        // Zero returned needs no confirmation.
        QTest::newRow("parcial: zero sem shift") << "2"
                                                 << "4"
                                                 << "ENCALHE"
                                                 << "0" << false << ""
                                                 << "0/4";
        // On a partial recall, setting the sale leaves the return at the 0 typed before.
        QTest::newRow("parcial: venda não mexe no encalhe") << "2"
                                                            << ""
                                                            << "VENDA"
                                                            << "2" << false << ""
                                                            << "0/2";
    }
    void quantidades()
    {
        QFETCH(QString, edicao);
        QFETCH(QString, venda);
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(bool, shift);
        QFETCH(QString, erro);
        QFETCH(QString, fica);
        // Resets edition 900, which the propostas rows left with other figures. Each row then
        // starts from 10 received, none returned, 4 sold and none paid.
        executar(QStringLiteral("UPDATE EDICAO SET REMESSA = 10, ENCALHE = 0, VENDA = 4, PAGO = 0 WHERE CODIGO = 900"));
        executar(QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = :T WHERE CODIGO = 900"),
                 {{QStringLiteral("T"), edicao == u"1" ? QStringLiteral("T") : QStringLiteral("P")}});
        abrir(QStringLiteral("WHERE 1 = 2"));
        itens().append();
        // this-> is needed because the fetched QString named campo hides the member function.
        this->campo("EDICAO_CODIGO").setText(QStringLiteral("900"));
        if (edicao == u"2") {
            // The proposal is the edition's; a partial recall starts with nothing returned.
            this->campo("ENCALHE").setText(QStringLiteral("0"));
        }
        if (!venda.isEmpty()) {
            this->campo("VENDA").setText(venda);
        }
        m_dm.AceitarEncalheParcial = shift;
        // The field is chosen by the row's column name, ENCALHE or VENDA.
        Field &f = itens().fieldByName(campo);
        if (erro.isEmpty()) {
            f.setText(valor);
        } else {
            try {
                f.setText(valor);
                // Reached only when setText did not throw for a row that expects a refusal.
                QFAIL("aceitou");
            } catch (const Erro &e) {
                QCOMPARE(e.message(), erro);
            }
        }
        QCOMPARE(QStringLiteral("%1/%2").arg(this->campo("ENCALHE").asInteger()).arg(this->campo("VENDA").asInteger()), fica);
        itens().cancel();
    }

    // A line needs an open call: none, an unknown one or a closed one is
    // refused and leaves neither line nor call behind.
    void linhaSemChamadaAberta_data()
    {
        QTest::addColumn<QString>("chamada");
        QTest::addColumn<QString>("erro");
        QTest::newRow("nenhuma") << ""
                                 << "Informe uma chamada de encalhe aberta";
        QTest::newRow("inexistente") << "777"
                                     << "Informe uma chamada de encalhe aberta";
        QTest::newRow("fechada") << "51"
                                 << "Chamada de encalhe 51 fechada";
    }
    void linhaSemChamadaAberta()
    {
        QFETCH(QString, chamada);
        QFETCH(QString, erro);
        // Counted before, so the end can show that the refused post created no call (not even for
        // the unknown code 777) and no line.
        const int chamadas = escalar(QStringLiteral("SELECT COUNT(*) FROM CE"));
        const int linhas = escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM"));
        abrir(QStringLiteral("WHERE 1 = 2"));
        itens().append();
        // The empty text of the first row leaves the line with no call at all.
        campo("CE_CODIGO").setText(chamada);
        campo("EDICAO_CODIGO").setText(QStringLiteral("3"));
        try {
            itens().post();
            QFAIL("gravou");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), erro);
        }
        // The refused line stays in Insert so it can still be corrected.
        QCOMPARE(itens().state(), DataState::Insert);
        itens().cancel();
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE")), chamadas);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM")), linhas);
    }

    // The call worked from the first line to its settlement file.
    void chamadaDePontaAPonta()
    {
        abrir(QStringLiteral("WHERE 1 = 2"));

        // First line by the periodical's bar code: the whole row and the
        // proposal from the edition's figures (10 received, 4 sold).
        itens().append();
        // A new line on an empty set is numbered 1.
        QCOMPARE(campo("ITEM").asInteger(), 1);
        // Typing the call code fills the call's ID and its CODIGOF.
        campo("CE_CODIGO").setText(QStringLiteral("50"));
        QCOMPARE(campo("CE_ID").asInteger(), m_ce);
        QCOMPARE(campo("CE_CODIGOF").asInteger(), 9001);
        campo("CODIGO_BARRAS").setText(QStringLiteral("977123456700300042"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), m_edicao[1]);
        QCOMPARE(campo("EDICAO_CODIGO").asInteger(), 1);
        QCOMPARE(campo("PRODUTO_CODIGO").asInteger(), 601);
        QCOMPARE(campo("FORNECEDOR_CODIGOF").asInteger(), 77);
        QCOMPARE(campo("ASSUNTO_NOME").asString(), QStringLiteral("Revista"));
        QCOMPARE(campo("PRECO").asCurrency(), dinheiro("12.5"));
        QCOMPARE(campo("DESCONTO").asCurrency(), dinheiro("20"));
        QCOMPARE(campo("TIPO_RECOLHIMENTO").asString(), QStringLiteral("T"));
        QCOMPARE((QList<int>{campo("REMESSA").asInteger(), campo("ENCALHE").asInteger(), campo("VENDA").asInteger()}),
                 (QList<int>{10, 6, 4}));
        // 4 sold × 12,50 gives 50,00 gross; less the 20 % discount gives 40,00 net.
        QCOMPARE(campo("VENDA_BRUTO").displayText(), QStringLiteral("50,00"));
        QCOMPARE(campo("VENDA_LIQUIDO").displayText(), QStringLiteral("40,00"));
        itens().post();
        QCOMPARE(itens().changeCount(), 0); // saved at once
        QCOMPARE(gravado(1), QStringLiteral("6/4 edicao 6/4"));
        // The module remembers the call and the item just saved; init zeroed these values
        // beforehand.
        QCOMPARE(m_dm.ultimos.CEID, m_ce);
        QCOMPARE(m_dm.ultimos.ce.Item, 1);

        // The recall kind belongs to the edition: the line shows it and
        // takes it from the edition it finds, and does not edit it.
        QVERIFY(campo("TIPO_RECOLHIMENTO").readOnly);

        // Second line picked from an editions list: the key follows the
        // edition picked, and with it the partial recall and the proposal.
        itens().append();
        QCOMPARE(campo("ITEM").asInteger(), 2);
        // The next line takes call 50 from the previous one, and its number goes up to 2.
        QCOMPARE(campo("CE_CODIGO").asInteger(), 50);
        const auto edicoes = m_dm.Pesquisar(QStringLiteral("SELECT ID, CODIGO, TITULO_CAPA FROM EDICAO WHERE CODIGO = 2"));
        // Returns true when the picked edition was set on the line being inserted.
        QVERIFY(EdicaoNoCEItem(itens(), *edicoes));
        QCOMPARE(campo("EDICAO_ID").asInteger(), m_edicao[2]);
        QCOMPARE(campo("TIPO_RECOLHIMENTO").asString(), QStringLiteral("P"));
        // Edition 2: 8 received and 3 sold, so 5 are proposed as returned.
        QCOMPARE((QList<int>{campo("REMESSA").asInteger(), campo("ENCALHE").asInteger(), campo("VENDA").asInteger()}),
                 (QList<int>{8, 5, 3}));
        // Returns on a partial recall need the confirmation.
        try {
            campo("ENCALHE").setText(QStringLiteral("2"));
            QFAIL("aceitou sem shift");
        } catch (const Erro &) {
        }
        // The refused value leaves the proposal of 5.
        QCOMPARE(campo("ENCALHE").asInteger(), 5);
        // Zero is accepted without Shift, which clears the proposal the partial recall would
        // otherwise save.
        campo("ENCALHE").setText(QStringLiteral("0"));
        itens().post();
        QCOMPARE(gravado(2), QStringLiteral("0/3 edicao 0/3"));
        itens().edit();
        // Shift is held only around this one change and released before the post, so later steps
        // run without it.
        m_dm.AceitarEncalheParcial = true;
        campo("ENCALHE").setText(QStringLiteral("2"));
        m_dm.AceitarEncalheParcial = false;
        itens().post();
        QCOMPARE(gravado(2), QStringLiteral("2/3 edicao 2/3"));
        // A line picked on a saved row changes nothing.
        QVERIFY(!EdicaoNoCEItem(itens(), *edicoes));

        // Third line by a part of the product's name: all sold.
        itens().append();
        QCOMPARE(campo("ITEM").asInteger(), 3);
        // Part of the product's name is enough to find edition 3. Its 6 copies are all sold, so
        // nothing is returned.
        campo("PRODUTO_NOME").setText(QStringLiteral("Jornal"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), m_edicao[3]);
        QCOMPARE((QList<int>{campo("REMESSA").asInteger(), campo("ENCALHE").asInteger(), campo("VENDA").asInteger()}),
                 (QList<int>{6, 0, 6}));
        itens().post();
        // Typing an edition code on a saved line changes nothing.
        itens().edit();
        // On a saved line the typed code is ignored, so the line keeps edition 3.
        campo("EDICAO_CODIGO").setText(QStringLiteral("1"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), m_edicao[3]);
        itens().cancel();

        // Totals of the three lines: gross and net at 20 %, 0 % and 10 % off.
        const TotaisCEItem t = TotalizarCEItem(itens());
        QCOMPARE(t.remessaBruto, dinheiro("183"));     // 125 + 40 + 18
        QCOMPARE(t.remessaLiquido, dinheiro("156.2")); // 100 + 40 + 16.2
        QCOMPARE(t.encalheBruto, dinheiro("85"));      // 75 + 10
        QCOMPARE(t.vendaBruto, dinheiro("83"));        // 50 + 15 + 18
        QCOMPARE(t.vendaLiquido, dinheiro("71.2"));    // 40 + 15 + 16.2

        // --- Bulk actions over the call read back from the database ------------------------
        abrir(QStringLiteral("WHERE C.CODIGO = 50"));
        QCOMPARE(itens().recordCount(), 3);
        QCOMPARE(estado(), (QStringList{"6/4 edicao 6/4", "6/4", "2/3 edicao 2/3", "2/3", "0/6 edicao 0/6", "0/6"}));

        const struct {
            AcaoCEItem acao;
            int itens;
            int alteradas;
            QStringList depois;
        } acoes[] = {
            {AcaoCEItem::ZerarEncalhe, 2, 1, {"0/10 edicao 0/10", "0/10", "2/3 edicao 2/3", "2/3", "0/6 edicao 0/6", "0/6"}},
            {AcaoCEItem::ZerarVenda, 2, 2, {"10/0 edicao 10/0", "10/0", "2/3 edicao 2/3", "2/3", "6/0 edicao 6/0", "6/0"}},
            {AcaoCEItem::ZerarEncalheVenda,
             3,
             1,
             {"10/0 edicao 10/0", "10/0", "0/0 edicao 0/0", "0/0", "6/0 edicao 6/0", "6/0"}},
            // Sold and not yet paid: 4, 3 and 6, at most what was received.
            {AcaoCEItem::AtualizarEncalheVenda,
             3,
             3,
             {"6/4 edicao 6/4", "6/4", "0/3 edicao 0/3", "0/3", "0/6 edicao 0/6", "0/6"}},
        };
        // The rows are chained: each action starts from the previous one's result, so their order
        // matters.
        for (const auto &a : acoes) {
            const PlanoCEItem plano = PrepararAcaoCEItem(m_dm, a.acao);
            QCOMPARE(plano.itens, a.itens);
            QCOMPARE(plano.alteracoes.size(), a.alteradas);
            // Returns the number of lines saved; no pending changes remain after it.
            QCOMPARE(AplicarAcaoCEItem(m_dm, plano), a.alteradas);
            QCOMPARE(itens().changeCount(), 0);
            QCOMPARE(estado(), a.depois);
        }
        // The settled state that each following refusal must leave untouched.
        const QStringList acertado = estado();

        // Refused before anything changes: an edition paid beyond its sales
        // (a hand correction), and then the call closed.
        executar(QStringLiteral("UPDATE EDICAO SET PAGO = PAGO + 5 WHERE CODIGO = 2"));
        itens().first();
        try {
            PrepararAcaoCEItem(m_dm, AcaoCEItem::AtualizarEncalheVenda);
            QFAIL("aceitou");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), QStringLiteral("Venda menor que zero"));
        }
        QCOMPARE(campo("EDICAO_CODIGO").asInteger(), 2); // on the line at fault
        // Undoes the correction so the state matches the settled snapshot again.
        executar(QStringLiteral("UPDATE EDICAO SET PAGO = PAGO - 5 WHERE CODIGO = 2"));
        QCOMPARE(estado(), acertado);

        // A plan whose save the server refuses saves none of its lines: the
        // second line's edition is held by another transaction.
        {
            const PlanoCEItem plano = PrepararAcaoCEItem(m_dm, AcaoCEItem::ZerarVenda);
            QCOMPARE(plano.alteracoes.size(), 2);
            // A second session on the same database. Its uncommitted DELETE holds the row of
            // edition 3's line.
            db::Connection outra;
            outra.open(m_params);
            outra.startTransaction();
            outra.execute(
                QStringLiteral("DELETE FROM CE_ITEM WHERE CE_ID = %1 AND EDICAO_ID = %2").arg(m_ce).arg(m_edicao[3]));
            try {
                AplicarAcaoCEItem(m_dm, plano);
                QFAIL("gravou");
            } catch (const Erro &) {
            }
            // Rolls back the DELETE so the line is still there for the next steps.
            outra.rollback();
            QCOMPARE(itens().changeCount(), 0);
            QCOMPARE(estado(), acertado);
        }

        // Closing: only the open calls among those given, once.
        QCOMPARE(FecharChamadas(m_dm, {m_ce, m_ce, m_fechada, 99999}), 1);
        // A second close finds call 50 already closed and changes nothing.
        QCOMPARE(FecharChamadas(m_dm, {m_ce}), 0);
        try {
            PrepararAcaoCEItem(m_dm, AcaoCEItem::ZerarVenda);
            QFAIL("aceitou");
        } catch (const Erro &e) {
            QCOMPARE(e.message(), QStringLiteral("Chamada de encalhe 50 fechada: nenhum item foi alterado"));
        }
        itens().first();
        itens().edit();
        campo("VENDA").setText(QStringLiteral("5"));
        // Editing a line of a closed call is refused at the post, not at the field.
        QVERIFY_THROWS_EXCEPTION(Erro, itens().post());
        itens().cancel();
        QCOMPARE(estado(), acertado);

        // --- The settlement file -----------------------------------------------------------
        abrir(QStringLiteral("WHERE C.CODIGO = 50 ORDER BY I.ITEM"));
        const QString arquivo = m_pasta.filePath(QStringLiteral("baixada.csv"));
        // Writes the file from the lines loaded in the record set.
        GravarBaixada(itens(), arquivo);
        // Compared byte for byte, so widths, separators, the cleaned title and the CRLF endings
        // all count.
        QCOMPARE(ler(arquivo), Baixada50);

        // The command writes the same file, and replaces an older one.
        const QString doComando = m_pasta.filePath(QStringLiteral("comando.csv"));
        {
            // An older and longer file, so a writer that kept its tail would not match Baixada50.
            QFile velho(doComando);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            velho.write("arquivo anterior, mais longo do que nada\r\n");
        }
        // The command is pointed at the same database the module uses.
        const QString banco = m_params.attachString();
        // Runs the program's command-line mode in a separate process. Its stderr is shown when it
        // fails.
        Run r = veltoDb({"export-settlement", "--database", banco, "--call", "50", "--file", doComando});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(ler(doComando), Baixada50);

        // A call that does not exist, or a folder that does not: exit 1, a
        // message, and no file written nor touched.
        const QString naoExiste = m_pasta.filePath(QStringLiteral("nada.csv"));
        // Call 4040 does not exist.
        r = veltoDb({"export-settlement", "--database", banco, "--call", "4040", "--file", naoExiste});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Chamada de encalhe 4040 não encontrada")), qPrintable(r.err));
        QVERIFY(!QFile::exists(naoExiste));
        // The folder "sem-pasta" does not exist, so the file cannot be created.
        r = veltoDb({"export-settlement", "--database", banco, "--call", "50", "--file",
                     m_pasta.filePath(QStringLiteral("sem-pasta/baixada.csv"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(r.err));
        // Only baixada.csv and comando.csv remain, so neither failing run wrote a file.
        QCOMPARE(QDir(m_pasta.path()).entryList(QDir::Files).size(), 2);

        // --- The next call of a settled edition --------------------------------------------
        executar(QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF) VALUES (52, 9003)"));
        abrir(QStringLiteral("WHERE 1 = 2"));
        itens().append();
        campo("CE_CODIGO").setText(QStringLiteral("52"));
        campo("EDICAO_CODIGO").setText(QStringLiteral("1"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), m_edicao[1]);
        // Edition 1 was received 10, returned 6 and paid 4, so 10−6−4 = 0 copies remain open and
        // nothing is proposed.
        QCOMPARE((QList<int>{campo("REMESSA").asInteger(), campo("ENCALHE").asInteger(), campo("VENDA").asInteger()}),
                 (QList<int>{0, 0, 0}));
        // Cancelled so call 52 keeps no line.
        itens().cancel();
    }
};

// Runs the test slots without a GUI application object. The moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstCEItem)
#include "tst_ceitem.moc"
