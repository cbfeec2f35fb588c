// The customer orders as the counter meets them: a new order, the search by
// its marks, the e-mail to the customers of the listed orders (read back
// from a local SMTP server) and the pickers and "Colar" on stored and new
// orders.

#include "Janela.h"
#include "ServidorSmtp.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Progresso.h"
#include "data/RegrasEncomenda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "widgets/DBControls.h"
#include "forms/Encomenda.h"
#include "forms/PainelPesquisa.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Answers the input boxes with the planned texts, one each, in order
// (none left: cancelled), and keeps "title|label" of every one asked.
class Respostas : public testdb::Respostas
{
public:
    // Planned answers, taken from the front, one for each input box.
    QStringList entradas;
    // The prompt is recorded before the queue is checked, so even a cancelled prompt appears in
    // vistas; returning false is what the caller sees as a cancel.
    bool entrada(const QString &titulo, const QString &rotulo, QString &valor) override
    {
        vistas << titulo + u'|' + rotulo;
        if (entradas.isEmpty()) {
            return false;
        }
        valor = entradas.takeFirst();
        return true;
    }
};

// The user presses "Cancelar" while the message of step `apos` goes out.
class CancelaNoPasso : public ui::Progresso
{
public:
    // m_passos refers to the caller's list, which must outlive this object.
    explicit CancelaNoPasso(int apos, QStringList &passos) : m_apos(apos), m_passos(passos) {}
    // The call for each message receives the number already sent. With m_apos 1, the call for the
    // second message (feito 1) cancels and returns false, so only the first message goes out,
    // while both step texts are recorded.
    bool passo(int feito, const QString &texto) override
    {
        m_passos << texto;
        if (feito == m_apos) {
            cancelar();
        }
        return !cancelado();
    }

private:
    int m_apos;
    QStringList &m_passos;
};

// The codes are sorted so that comparisons do not depend on the order the form lists the rows in.
QList<int> codigos(const RecordSet &rs)
{
    QList<int> r;
    const int c = rs.fieldByName(QStringLiteral("CODIGO")).index();
    for (int i = 0; i < rs.recordCount(); ++i) {
        r << rs.valueAt(i, c).toInt();
    }
    std::sort(r.begin(), r.end());
    return r;
}

} // namespace

class TstEncomenda : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Connection parameters of the test database created in initTestCase.
    db::ConnectionParams m_params;
    // The data module whose shared record sets (cdsEncomenda, cdsCliente and others) every form in
    // these tests uses.
    TdmA m_dm;
    // The scripted answers that testdb::iniciar connects to the data module; cleanup empties them
    // after each test.
    Respostas m_respostas;

    // Runs SQL straight on the module's connection, outside any record set.
    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    // The orders of these codes, in code order.
    static void abrir(TfEncomenda &w, const QString &codigos)
    {
        RecordSet &rs = w.registros();
        rs.close();
        // The clause is appended with no separator, so it relies on SelectTodos ending in a blank.
        // codigos is a comma-separated list pasted into the SQL as is.
        rs.commandText = w.SelectTodos + QStringLiteral("WHERE O.CODIGO IN (%1) ORDER BY O.CODIGO").arg(codigos);
        rs.open();
    }

    // The mail settings of the shop, pointing at the local server.
    void configurarEmail(int porta)
    {
        m_dm.config.NomeBanca = QStringLiteral("Banca São Jorge");
        // The shop name appears in the From header and in the signature of each message;
        // testdb::emailLocal points the mail settings at the given port.
        testdb::emailLocal(m_dm, porta);
    }

private slots:
    void initTestCase()
    {
        // QSettings is redirected to a temporary directory so the tests never read or write the
        // user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_params = testdb::createDatabase(QStringLiteral("tst_encomenda"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, m_params));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME, DESCONTO) VALUES ('Distribuidora', 30)"));
        for (const char *produto : {"701, 'Revista Mensal'", "702, 'Album Copa'"}) {
            // MAX(ID) links each product to the supplier just inserted, whatever ID the database
            // generated for it; the products get codes 701 and 702.
            executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                                    "GRUPO_ID, PRECO, DESCONTO, MINIMO) "
                                    "SELECT %1, MAX(ID), 1, 1, 1, 1, 9.9, 25, 0 FROM FORNECEDOR")
                         .arg(QString::fromLatin1(produto)));
        }
        executar(QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (201, 201, 'Ana', 'ana@exemplo.com')"));
        executar(
            QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (202, 202, 'Bruno', 'bruno@exemplo.com')"));
        // Customer 203 has no e-mail address; the mail test expects it to be reported by code and
        // name.
        executar(QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (203, 203, 'Carla Sem Email')"));
        // Seller 1, used by orders 11 and 13, is not inserted here; seletores expects its code to
        // be 1.
        executar(QStringLiteral("INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (301, 301, 'Marcos')"));
        // Four orders: code, customer, product, seller, and the marks
        // PEDIDO, ESTOQUE, ENTREGA, EMAIL.
        const auto encomenda = [this](int codigo, int cliente, int produto, int vendedor, const char *marcas) {
            // Each character of marcas is one mark, in the column order of the INSERT; for example
            // "SNNS" makes order 12 ordered, not in stock, not delivered and to be told by e-mail.
            const QString m = QString::fromLatin1(marcas);
            // The product is selected by its code so the order stores its generated ID; every
            // order gets the same fixed registration date.
            executar(QStringLiteral("INSERT INTO ENCOMENDA (CODIGO, CLIENTE_ID, PRODUTO_ID, VENDEDOR_ID, CADASTRO, "
                                    "PEDIDO, ESTOQUE, ENTREGA, EMAIL) "
                                    "SELECT %1, %2, ID, %3, DATE '2024-03-10', '%4', '%5', '%6', '%7' "
                                    "FROM PRODUTO WHERE CODIGO = %8")
                         .arg(codigo)
                         .arg(cliente)
                         .arg(vendedor)
                         .arg(m.mid(0, 1), m.mid(1, 1), m.mid(2, 1), m.mid(3, 1))
                         .arg(produto));
        };
        // Resulting marks: EMAIL is S on orders 11 and 12, PEDIDO is S on orders 12 and 14;
        // criterioMarcas relies on this.
        encomenda(11, 201, 701, 1, "NNNS");
        encomenda(12, 202, 702, 301, "SNNS");
        encomenda(13, 203, 701, 1, "NNNN");
        encomenda(14, 201, 702, 301, "SSSN");
    }

    void cleanupTestCase()
    {
        // The shared record sets are closed before the test database is dropped.
        for (RecordSet *rs : {m_dm.cdsEncomenda, m_dm.cdsCliente, m_dm.cdsVendedor, m_dm.cdsProduto}) {
            rs->close();
        }
        m_dm.Conexao().dropDatabase();
    }

    // Runs after each test so the next one starts from closed record sets and empty scripted
    // answers.
    void cleanup()
    {
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
        m_respostas.entradas.clear();
        for (RecordSet *rs : {m_dm.cdsEncomenda, m_dm.cdsCliente, m_dm.cdsVendedor, m_dm.cdsProduto}) {
            // Only a record set in insert or edit mode is cancelled; cancelUpdates then discards
            // any cached changes before closing.
            if (rs->active() && rs->state() != DataState::Browse) {
                rs->cancel();
            }
            rs->cancelUpdates();
            rs->close();
        }
    }

    // A new order starts today, not ordered, not in stock, not delivered,
    // to be told by e-mail; typing the codes and a part of a name finds the
    // three references, and "Aplicar" stores the order as shown.
    void novaEncomenda()
    {
        TfEncomenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.registros();
        // After activation the form lists no orders until a search is made.
        QVERIFY(rs.active() && rs.isEmpty());
        // Sending e-mail needs at least one listed order.
        QVERIFY(!w.aEnviarEmail->isEnabled());

        w.bInserir->click();
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(rs.fieldByName(QStringLiteral("CADASTRO")).asDate(), QDate::currentDate());
        QCOMPARE(rs.fieldByName(QStringLiteral("CADASTRO")).editMask, QStringLiteral("99/99/9999;1; "));
        // The defaults of a new order are N, N, N and S; each combo offers exactly N and S.
        const std::pair<TDBComboBox *, const char *> marcas[] = {
            {w.dbcbPedido, "N"}, {w.dbcbEstoque, "N"}, {w.dbcbEntrega, "N"}, {w.dbcbEmail, "S"}};
        for (const auto &[combo, valor] : marcas) {
            QCOMPARE(combo->currentText(), QString::fromLatin1(valor));
            QCOMPARE(rs.fieldByName(combo->dataField()).asString(), QString::fromLatin1(valor));
            QCOMPARE(rs.fieldByName(combo->dataField()).pickList, (QStringList{"N", "S"}));
        }

        // The text is selected before typing so it replaces whatever the field held, and Return
        // triggers the look-up of the reference.
        const auto digitar = [&w](const char *campo, const QString &texto) {
            TDBEdit *e = w.edit(QString::fromLatin1(campo));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, texto);
            QTest::keyClick(e, Qt::Key_Return);
        };
        // "Copa", part of a name, is enough to find product 702.
        digitar("PRODUTO_NOME", QStringLiteral("Copa"));
        digitar("CLIENTE_CODIGO", QStringLiteral("202"));
        digitar("VENDEDOR_CODIGO", QStringLiteral("301"));
        QCOMPARE(rs.fieldByName(QStringLiteral("PRODUTO_NOME")).asString(), QStringLiteral("Album Copa"));
        QCOMPARE(rs.fieldByName(QStringLiteral("CLIENTE_NOME")).asString(), QStringLiteral("Bruno"));
        QCOMPARE(rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(), QStringLiteral("Marcos"));
        // Applying must succeed without showing a single prompt.
        QVERIFY(w.aAplicarExecute());
        QCOMPARE(m_respostas.vistas, QStringList());

        const int id = rs.fieldByName(QStringLiteral("ID")).asInteger();
        // The marks are concatenated in the same order as the literal they are compared with.
        const auto gravada = m_dm.Pesquisar(
            QStringLiteral("SELECT L.CODIGO, P.CODIGO, V.CODIGO, O.CADASTRO, O.PEDIDO || O.ESTOQUE || O.ENTREGA || O.EMAIL, "
                           "O.CODIGO FROM ENCOMENDA O JOIN CLIENTE L ON L.ID = O.CLIENTE_ID "
                           "JOIN PRODUTO P ON P.ID = O.PRODUTO_ID JOIN VENDEDOR V ON V.ID = O.VENDEDOR_ID "
                           "WHERE O.ID = :ID"),
            {id});
        QVERIFY(!gravada->isEmpty());
        QCOMPARE(gravada->field(0).asInteger(), 202);
        QCOMPARE(gravada->field(1).asInteger(), 702);
        QCOMPARE(gravada->field(2).asInteger(), 301);
        QCOMPARE(gravada->field(3).asDate(), QDate::currentDate());
        QCOMPARE(gravada->field(4).asString(), QStringLiteral("NNNS"));
        // The order code the form shows must be the one stored, so it was read back after
        // applying.
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGO")).asInteger(), gravada->field(5).asInteger()); // read back
        QVERIFY(w.aEnviarEmail->isEnabled());
        // The order is deleted so the other tests still see only the four orders from
        // initTestCase.
        executar(QStringLiteral("DELETE FROM ENCOMENDA WHERE ID = %1").arg(id));
    }

    // The look-ups by code and by name of the data module: found, the three
    // fields of the reference; not found, all three empty, silently.
    void referencias_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        // 0 marks a look-up that finds nothing, where the name is empty and the ID null.
        QTest::addColumn<int>("codigo"); // 0: nothing found
        QTest::addColumn<QString>("nome");

        QTest::newRow("customer by code") << "CLIENTE_CODIGO"
                                          << "202" << 202 << "Bruno";
        QTest::newRow("customer by part of the name") << "CLIENTE_NOME"
                                                      << "Sem Em" << 203 << "Carla Sem Email";
        QTest::newRow("unknown customer code") << "CLIENTE_CODIGO"
                                               << "999" << 0 << "";
        QTest::newRow("product by code") << "PRODUTO_CODIGO"
                                         << "702" << 702 << "Album Copa";
        QTest::newRow("product by part of the name") << "PRODUTO_NOME"
                                                     << "Mensal" << 701 << "Revista Mensal";
        QTest::newRow("unknown product name") << "PRODUTO_NOME"
                                              << "Gibi" << 0 << "";
        QTest::newRow("seller by code") << "VENDEDOR_CODIGO"
                                        << "301" << 301 << "Marcos";
        QTest::newRow("seller by part of the name") << "VENDEDOR_NOME"
                                                    << "arc" << 301 << "Marcos";
        QTest::newRow("unknown seller code") << "VENDEDOR_CODIGO"
                                             << "302" << 0 << "";
    }

    // Works on the shared cdsEncomenda directly: setting the text of a code or name field runs the
    // data module's look-up, which fills the ID, code and name of that reference.
    void referencias()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(QString, nome);

        RecordSet &rs = *m_dm.cdsEncomenda;
        // Order 14 already has all three references, so a failed look-up visibly clears them. The
        // clause is appended with no separator, so it relies on baseSql ending in a blank.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE O.CODIGO = 14"); // customer 201, product 702, seller 301
        rs.open();
        rs.edit();
        // The table prefix, for example "PRODUTO" from "PRODUTO_NOME".
        const QString prefixo = campo.section(u'_', 0, 0);
        rs.fieldByName(campo).setText(texto);
        const auto f = [&](const char *sufixo) -> Field & { return rs.fieldByName(prefixo + QLatin1String(sufixo)); };
        QCOMPARE(f("_CODIGO").asInteger(), codigo);
        QCOMPARE(f("_NOME").asString(), nome);
        if (codigo == 0) {
            QVERIFY(f("_ID").isNull());
        } else {
            // The prefix is also the table name, so the expected ID is read from that table.
            const auto id = m_dm.Pesquisar(QStringLiteral("SELECT ID FROM %1 WHERE CODIGO = :CODIGO").arg(prefixo), {codigo});
            QCOMPARE(f("_ID").asInteger(), id->field(0).asInteger());
        }
        // Neither a hit nor a miss may show a prompt.
        QCOMPARE(m_respostas.vistas, QStringList());
    }

    // The marks as criteria, beside the order code range 11 to 14: a chosen
    // mark keeps only the orders with it, no choice keeps them all.
    void criterioMarcas_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QList<int>>("esperadas");

        QTest::newRow("no mark chosen") << ""
                                        << "" << QList<int>{11, 12, 13, 14};
        QTest::newRow("e-mail S") << "S"
                                  << "" << QList<int>{11, 12};
        QTest::newRow("e-mail N") << "N"
                                  << "" << QList<int>{13, 14};
        QTest::newRow("e-mail S and ordered S") << "S"
                                                << "S" << QList<int>{12};
    }

    void criterioMarcas()
    {
        QFETCH(QString, email);
        QFETCH(QString, pedido);
        QFETCH(QList<int>, esperadas);

        TfEncomenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // Filter mode keeps Pesquisar disabled while no criterion is given.
        w.painel->rbFiltro->click();
        QVERIFY(!w.aPesquisar->isEnabled());
        w.eEncomendaCodigoDe->setText(QStringLiteral("11"));
        w.eEncomendaCodigoAte->setText(QStringLiteral("14"));
        // findText of an empty string finds no item, so the "no mark chosen" row clears the combo;
        // the check below confirms that.
        w.cbEmail->setCurrentIndex(w.cbEmail->findText(email));
        w.cbPedido->setCurrentIndex(w.cbPedido->findText(pedido));
        QCOMPARE(w.cbEmail->currentText(), email);
        w.aPesquisar->trigger();
        QCOMPARE(codigos(w.registros()), esperadas);

        // A mark alone is a criterion; any of the three choices clears it.
        w.painel->rbTodos->click();
        QCOMPARE(w.cbEmail->currentIndex(), -1);
        QCOMPARE(w.cbPedido->currentIndex(), -1);
        QVERIFY(w.eEncomendaCodigoDe->text().isEmpty());
        w.painel->rbFiltro->click();
        QVERIFY(!w.aPesquisar->isEnabled());
        // A mark alone is enough to enable Pesquisar.
        w.cbEntrega->setCurrentIndex(w.cbEntrega->findText(QStringLiteral("S")));
        QVERIFY(w.aPesquisar->isEnabled());
    }

    // Each customer of the list receives a message naming their own order,
    // customer and product; a customer without an address is reported by
    // code and name, whatever the order's own e-mail mark, and the orders
    // stay as they were.
    void emailAosClientesDaLista()
    {
        testdb::ServidorSmtp srv;
        QVERIFY(srv.porta() > 0);
        configurarEmail(srv.porta());
        TfEncomenda w(m_dm);
        // Order 13 belongs to customer 203, who has no address, and its EMAIL mark is N; it must
        // still be reported.
        abrir(w, QStringLiteral("11, 12, 13"));
        QVERIFY(w.aEnviarEmail->isEnabled());
        QVERIFY(w.pmCadastro->actions().contains(w.aEnviarEmail));
        // The current row is set here to check that sending restores it.
        w.registros().setRecNo(1);

        // The first answer is the subject and the second is the message text.
        m_respostas.entradas = {QStringLiteral("Sua encomenda chegou"), QStringLiteral("Pode retirar na banca.")};
        w.aEnviarEmail->trigger();

        const QList<QJsonObject> msgs = srv.mensagens();
        QCOMPARE(msgs.size(), 2);
        // Each body lists the order code, the customer's and the product's code and name, the
        // typed text, a separator line and the shop name.
        const auto corpo = [](const char *encomenda, const char *cliente, const char *produto) {
            return QStringLiteral("Encomenda: %1\nCliente: %2\nProduto: %3\n\nPode retirar na banca.\n\n"
                                  "------------\nBanca São Jorge\n")
                .arg(QString::fromLatin1(encomenda), QString::fromLatin1(cliente), QString::fromLatin1(produto));
        };
        const std::tuple<QString, QString> esperadas[] = {
            {QStringLiteral("ana@exemplo.com"), corpo("11", "201 Ana", "701 Revista Mensal")},
            {QStringLiteral("bruno@exemplo.com"), corpo("12", "202 Bruno", "702 Album Copa")},
        };
        for (int i = 0; i < 2; ++i) {
            const auto &[para, texto] = esperadas[i];
            const QJsonObject &m = msgs[i];
            QCOMPARE(m.value("rcpt_tos").toVariant().toStringList(), QStringList{para});
            QCOMPARE(m.value("subject").toString(), QStringLiteral("Sua encomenda chegou"));
            QCOMPARE(m.value("from").toString(), QStringLiteral("Banca São Jorge <banca@exemplo.com>"));
            QString recebido = m.value("parts").toArray().at(0).toObject().value("text").toString();
            recebido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(recebido, texto);
        }
        // The last prompt, also raised through the input-box answers, is the summary: the number
        // sent and one error line for each customer without an address.
        QCOMPARE(m_respostas.vistas,
                 (QStringList{"Email|Assunto", "Email|Mensagem",
                              "Email|Email enviado: 2\n\nErro: Email não cadastrado: 203 Carla Sem Email\n"}));
        RecordSet &rs = w.registros();
        QCOMPARE(rs.recNo(), 1);
        QCOMPARE(rs.state(), DataState::Browse);
        // Sending must leave the record set in browse mode with no pending changes, and the stored
        // marks below unchanged.
        QCOMPARE(rs.changeCount(), 0);
        const auto marcas = m_dm.Pesquisar(QStringLiteral("SELECT PEDIDO || ESTOQUE || ENTREGA || EMAIL FROM ENCOMENDA "
                                                          "WHERE CODIGO IN (11, 12, 13) ORDER BY CODIGO"));
        QStringList lidas;
        for (marcas->first(); !marcas->eof(); marcas->next()) {
            lidas << marcas->field(0).asString();
        }
        QCOMPARE(lidas, (QStringList{"NNNS", "SNNS", "NNNN"}));
    }

    // "Cancelar" in the progress stops before the next message, and the
    // summary counts what went; cancelling a prompt sends nothing at all.
    void cancelarEnvio()
    {
        testdb::ServidorSmtp srv;
        QVERIFY(srv.porta() > 0);
        configurarEmail(srv.porta());
        QStringList titulos;
        QStringList passos;
        // The progress factory is replaced to record each progress title with its total and to
        // cancel after the first message.
        ui::setFabricaProgresso([&](const QString &titulo, int total) -> std::unique_ptr<ui::Progresso> {
            titulos << titulo + u'/' + QString::number(total);
            return std::make_unique<CancelaNoPasso>(1, passos);
        });
        // The scope guard restores the default factory even if a check returns early.
        const auto semFabrica = qScopeGuard([] { ui::setFabricaProgresso(nullptr); });
        TfEncomenda w(m_dm);
        abrir(w, QStringLiteral("11, 12"));

        // Only the subject is answered, so the message prompt is cancelled: nothing is sent and no
        // progress is created.
        m_respostas.entradas = {QStringLiteral("Aviso")};
        w.aEnviarEmail->trigger();
        QCOMPARE(m_respostas.vistas, (QStringList{"Email|Assunto", "Email|Mensagem"}));
        QCOMPARE(titulos, QStringList());

        m_respostas.vistas.clear();
        m_respostas.entradas = {QStringLiteral("Aviso"), QStringLiteral("Chegou.")};
        w.aEnviarEmail->trigger();
        // Exactly one progress is created, titled Email, for the two messages.
        QCOMPARE(titulos, QStringList{"Email/2"});
        QCOMPARE(passos, (QStringList{"Enviando 1 de 2: ana@exemplo.com", "Enviando 2 de 2: bruno@exemplo.com"}));
        QCOMPARE(srv.mensagens().size(), 1);
        QCOMPARE(srv.mensagens().first().value("rcpt_tos").toVariant().toStringList(), QStringList{"ana@exemplo.com"});
        QCOMPARE(m_respostas.vistas.constLast(), QStringLiteral("Email|Email enviado: 1\n\nEnvio cancelado.\n"));
    }

    // F3, F4 and F6: on a stored order the picker changes nothing, while
    // "Colar" in the same place fills the order once it is in edit mode; a
    // new order takes the entry picked; the search edits take its code or
    // its name.
    void seletores_data()
    {
        // catalogo indexes acoes below, so the enum values TfEncomenda::Vendedor, Cliente and
        // Produto must be 0, 1 and 2 in that order.
        QTest::addColumn<int>("catalogo");
        QTest::addColumn<QString>("prefixo");
        // Appended to the catalogue's baseSql; the product catalogue's query needs the alias P.
        QTest::addColumn<QString>("selecao"); // what the picker window is left on
        // Order 11 has customer 201, seller 1 and product 701.
        QTest::addColumn<int>("atual");       // order 11's code for it
        QTest::addColumn<int>("codigo");      // the code picked
        QTest::addColumn<QString>("nome");

        QTest::newRow("F3 customer") << int(TfEncomenda::Cliente) << "CLIENTE"
                                     << "WHERE CODIGO = 202" << 201 << 202 << "Bruno";
        QTest::newRow("F4 seller") << int(TfEncomenda::Vendedor) << "VENDEDOR"
                                   << "WHERE CODIGO = 301" << 1 << 301 << "Marcos";
        QTest::newRow("F6 product") << int(TfEncomenda::Produto) << "PRODUTO"
                                    << "WHERE P.CODIGO = 702" << 701 << 702 << "Album Copa";
    }

    void seletores()
    {
        QFETCH(int, catalogo);
        QFETCH(QString, prefixo);
        QFETCH(QString, selecao);
        QFETCH(int, atual);
        QFETCH(int, codigo);
        QFETCH(QString, nome);

        TfEncomenda w(m_dm);
        QVERIFY(testdb::ativar(w));
        // The shared record set named from the prefix, for example "CLIENTE" gives "cdsCliente".
        RecordSet &origem = m_dm.registro(QStringLiteral("cds") + prefixo.left(1) + prefixo.mid(1).toLower());
        int aberto = -1;
        w.mostrarModal = [&](TfCadastro &janela) {
            aberto = janela.Codigo;
            origem.close();
            origem.commandText = origem.baseSql + selecao;
            origem.open();
        };
        const QList<QAction *> acoes = {w.aVendedor, w.aCliente, w.aProduto};
        QAction *seletor = acoes[catalogo];
        const auto f = [&](const char *sufixo) -> Field & {
            return w.registros().fieldByName(prefixo + QLatin1String(sufixo));
        };
        // The ID the picked entry must bring into the order.
        const int idEscolhido = m_dm.Pesquisar(QStringLiteral("SELECT ID FROM %1 WHERE CODIGO = :C").arg(prefixo), {codigo})
                                    ->field(0)
                                    .asInteger();

        // A stored order.
        abrir(w, QStringLiteral("11"));
        RecordSet &rs = w.registros();
        const QVariant antes = f("_ID").value();
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        TDBEdit *eCodigo = w.edit(prefixo + QStringLiteral("_CODIGO"));
        eCodigo->setFocus();
        // The catalogue's state is saved to check that the picker restores it.
        const bool origemAtiva = origem.active();
        const QString origemSql = origem.commandText;
        seletor->trigger();
        // The picker opens on the order's current code, and a stored order in browse mode keeps
        // its reference.
        QCOMPARE(aberto, atual);
        QCOMPARE(f("_ID").value(), antes);
        QCOMPARE(f("_CODIGO").asInteger(), atual);
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.changeCount(), 0);
        // The picker's rows are not left in the catalogue's shared list.
        QCOMPARE(origem.active(), origemAtiva);
        QCOMPARE(origem.commandText, origemSql);

        // "Colar" in the same place (the row the catalogue's window shows):
        // only in edit mode.
        origem.close();
        origem.commandText = origem.baseSql + selecao;
        origem.open();
        // In browse mode "Colar" changes nothing.
        w.aColar->trigger();
        QCOMPARE(f("_CODIGO").asInteger(), atual);
        rs.edit();
        w.aColar->trigger();
        QCOMPARE(f("_ID").asInteger(), idEscolhido);
        QCOMPARE(f("_CODIGO").asInteger(), codigo);
        QCOMPARE(f("_NOME").asString(), nome);
        rs.cancel();

        // A new order, the focus on the name.
        rs.append();
        w.edit(prefixo + QStringLiteral("_NOME"))->setFocus();
        seletor->trigger();
        // For a new order with no reference yet, the picker opens with code 0.
        QCOMPARE(aberto, 0);
        QCOMPARE(f("_ID").asInteger(), idEscolhido);
        QCOMPARE(f("_CODIGO").asInteger(), codigo);
        QCOMPARE(f("_NOME").asString(), nome);
        rs.cancel();

        // The search edits: "de" takes the code, the name edit the name.
        const QString p = prefixo.left(1) + prefixo.mid(1).toLower();
        auto *de = w.findChild<QLineEdit *>(QStringLiteral("e%1CodigoDe").arg(p));
        auto *eNome = w.findChild<QLineEdit *>(QStringLiteral("e%1Nome").arg(p));
        QVERIFY(de && eNome);
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        de->setFocus();
        seletor->trigger();
        QCOMPARE(de->text(), QString::number(codigo));
        eNome->setFocus();
        seletor->trigger();
        QCOMPARE(eNome->text(), nome);
        // None of the picker steps may show a prompt.
        QCOMPARE(m_respostas.vistas, QStringList());
    }
};

// QTEST_MAIN creates a QApplication, which the forms and widgets need.
QTEST_MAIN(TstEncomenda)
#include "tst_encomenda.moc"
