/*
 * Tests the person windows for customer, seller and supplier together with the postal code and
 * company number look-ups they call. A local HttpServer answers the look-ups: initTestCase points
 * the CEP and CNPJ service settings at it inside a temporary settings directory, and each slot
 * registers the path and body it expects and reads back the paths requested. The scratch database
 * holds three customers with codes 100 to 102 and the shop's address, and abrirClientes narrows
 * each window to those three. Prompts, typed answers, e-mail sending and route display run through
 * m_respostas and the window's enviar and mostrarRota hooks, reset before each slot.
 */
#include "HttpServer.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Cadastros.h"
#include "base/Erro.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "data/Web.h"
#include "widgets/JanelaProgresso.h"
#include "forms/Pessoas.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The error text of a look-up, or "" when it succeeded.
template <typename F>
QString falha(F &&consulta)
{
    // Returns the Erro's message, or an empty string when the call finishes; other exception types
    // pass through.
    try {
        consulta();
    } catch (const Erro &e) {
        return e.message();
    }
    return QString();
}

// A sample service answer whose street has blanks around it; the look-up's result holds it
// trimmed.
const QByteArray RespostaCEP = R"({"cep": "01310-100", "logradouro": " Avenida Paulista ", "bairro": "Bela Vista",
    "localidade": "São Paulo", "uf": "SP"})";

} // namespace

// m_settings keeps QSettings away from the real user settings; m_http serves the look-up routes
// and records each requested path.
class TstPessoas : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    HttpServer m_http;

    int executar(const QString &sql) { return m_dm.Conexao().execute(sql); }

    // The customers of code 100 and above, which the test inserted.
    void abrirClientes(TfPessoa &w)
    {
        // The set is closed before its command changes and reopened, so the window sees only codes
        // 100 to 102 in code order.
        RecordSet &rs = w.registros();
        rs.close();
        rs.commandText = w.SelectTodos + QStringLiteral("WHERE CODIGO >= 100 ORDER BY CODIGO");
        rs.open();
    }

private slots:
    void initTestCase()
    {
        // Must run before any QSettings is opened, so every later read and write goes to the
        // temporary directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
        settings.setValue(QStringLiteral("Servicos/CEP"), m_http.url(QString()));
        settings.setValue(QStringLiteral("Servicos/CNPJ"), m_http.url(QStringLiteral("/")));
        DefinirTemposWeb(1000, 3000);
        QVERIFY(criarBanco(QStringLiteral("tst_pessoas")));
        // Customer 100 has e-mail and a full address, 101 has no e-mail, 102 has e-mail only; the
        // e-mail and route slots rely on this mix.
        executar(QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL, CEP, ENDERECO, NUMERO, CIDADE, UF) "
                                "VALUES (100, 100, 'Ana', 'ana@exemplo.com', '01310100', 'Rua A', '10', 'Santos', 'SP')"));
        executar(QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (101, 101, 'Bruno Sem Email')"));
        executar(
            QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (102, 102, 'Carla', 'carla@exemplo.com')"));
        // The shop's address, used as the route's origin.
        executar(QStringLiteral("UPDATE CONFIGURAR SET ENDERECO = 'Rua da Banca', NUMERO = '5', CIDADE = 'Campinas', "
                                "UF = 'SP', CEP = '13010000' WHERE ID = 1"));
    }

    void cleanupTestCase()
    {
        // The shared record sets are closed before the database is dropped.
        for (RecordSet *rs : {m_dm.cdsCliente, m_dm.cdsVendedor, m_dm.cdsFornecedor}) {
            rs->close();
        }
        apagarBanco();
    }

    void init()
    {
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
        // No typed answer carries over, so an input prompt is cancelled unless a slot sets one.
        m_respostas.digitar.reset();
    }

    void postalCodeLookUp_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("requisicao");
        // Columns: typed code, HTTP status, body, expected error (empty for success), expected
        // request path (empty when none is made), and the four address values.
        QTest::addColumn<QStringList>("valores"); // street, district, city, state

        const QStringList paulista = {QStringLiteral("Avenida Paulista"), QStringLiteral("Bela Vista"),
                                      QStringLiteral("São Paulo"), QStringLiteral("SP")};
        // The hyphen is dropped, giving the path /ws/01310100/json.
        QTest::newRow("typed with its hyphen") << "01310-100" << 200 << RespostaCEP << ""
                                               << "/ws/01310100/json" << paulista;
        // Seven or nine digits fail before any request, so the request column is empty.
        QTest::newRow("seven digits") << "0131010" << 200 << RespostaCEP << "Informar CEP com 8 dígitos"
                                      << "" << QStringList();
        QTest::newRow("nine digits") << "013101000" << 200 << RespostaCEP << "Informar CEP com 8 dígitos"
                                     << "" << QStringList();
        QTest::newRow("unknown code") << "99999999" << 200 << QByteArray(R"({"erro": true})") << "Não encontrou CEP: 99999999"
                                      << "/ws/99999999/json" << QStringList();
        // A body with lowercase "erro" inside a value counts as not found, while the uppercase row
        // after it succeeds.
        QTest::newRow("erro inside a value")
            << "01310101" << 200 << QByteArray(R"({"logradouro": "Rua do Ferro", "uf": "SP"})")
            << "Não encontrou CEP: 01310101"
            << "/ws/01310101/json" << QStringList();
        QTest::newRow("ERRO in capitals is no failure")
            << "01310102" << 200 << QByteArray(R"({"logradouro": "RUA DO FERRO", "uf": "SP"})") << ""
            << "/ws/01310102/json" << QStringList{QStringLiteral("RUA DO FERRO"), QString(), QString(), QStringLiteral("SP")};
        QTest::newRow("service answers 500") << "01310103" << 500 << RespostaCEP << "Não encontrou CEP: 01310103"
                                             << "/ws/01310103/json" << QStringList();
        // Values are cut without trimming: street to 40 characters keeping its trailing blank,
        // district to 20 and city to 30.
        QTest::newRow("long names are cut")
            << "01310104" << 200
            << QByteArray(R"({"logradouro": "Avenida Presidente Juscelino Kubitschek de Oliveira",)"
                          R"( "bairro": "Jardim Paulistano do Norte", "localidade": "Santo Antônio do Descoberto de Goiás",)"
                          R"( "uf": "GO"})")
            << ""
            << "/ws/01310104/json"
            << QStringList{QStringLiteral("Avenida Presidente Juscelino Kubitschek "), QStringLiteral("Jardim Paulistano do"),
                           QStringLiteral("Santo Antônio do Descoberto de"), QStringLiteral("GO")};
    }

    void postalCodeLookUp()
    {
        QFETCH(QString, cep);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, erro);
        QFETCH(QString, requisicao);
        QFETCH(QStringList, valores);
        const QByteArray caminho = "/ws/" + SomenteNumerosTeste(cep) + "/json";
        HttpServer::Reply r = HttpServer::Reply::ok(corpo);
        r.status = status;
        m_http.route(caminho, r);
        // Only requests made after this point are compared, and the last one must be the expected
        // path.
        const qsizetype antes = m_http.requests().size();

        EnderecoCEP e;
        QCOMPARE(falha([&] { e = ConsultarCEP(cep); }), erro);
        const QList<QByteArray> pedidos = m_http.requests().mid(antes);
        QCOMPARE(pedidos.isEmpty() ? QString() : QString::fromLatin1(pedidos.constLast()), requisicao);
        if (erro.isEmpty()) {
            QCOMPARE((QStringList{e.logradouro, e.bairro, e.localidade, e.uf}), valores);
        }
    }

    void companyLookUp_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("vendedor");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QStringList>(
            "valores"); // name, trade name, street, number, complement, district, city, state, postal code

        // One full answer used by two rows, with a number longer than five digits, a punctuated
        // postal code and escaped slashes.
        const QByteArray completo = R"({"status": "OK", "nome": "DISTRIBUIDORA DE REVISTAS E JORNAIS PAULISTA LTDA",
            "fantasia": "REVISTARIA CENTRAL DO BRASIL E EXTERIOR", "logradouro": "R DAS FLORES",
            "numero": "1234567", "complemento": "SALA 12 BLOCO B ANDAR 3 FUNDOS LADO ESQUERDO", "bairro": "CENTRO",
            "municipio": "SAO PAULO", "uf": "SP", "cep": "01.310-100", "site": "http:\/\/ex.com\/a", "atividade": [{"code": "1"}]})";
        // Name is cut to 30 characters, number to 5 digits ("1234567" to "12345") and postal code
        // to its digits; trade name and complement stay whole.
        QTest::newRow("formatted number, full answer") << "12.345.678/0001-95" << completo << false << ""
                                                       << QStringList{"DISTRIBUIDORA DE REVISTAS E JO",
                                                                      "REVISTARIA CENTRAL DO BRASIL E EXTERIOR",
                                                                      "R DAS FLORES",
                                                                      "12345",
                                                                      "SALA 12 BLOCO B ANDAR 3 FUNDOS LADO ESQUERDO",
                                                                      "CENTRO",
                                                                      "SAO PAULO",
                                                                      "SP",
                                                                      "01310100"};
        // With vendedor true, trade name and complement are also cut to 30 characters.
        QTest::newRow("seller cuts trade name and complement") << "12345678000195" << completo << true << ""
                                                               << QStringList{"DISTRIBUIDORA DE REVISTAS E JO",
                                                                              "REVISTARIA CENTRAL DO BRASIL E",
                                                                              "R DAS FLORES",
                                                                              "12345",
                                                                              "SALA 12 BLOCO B ANDAR 3 FUNDOS",
                                                                              "CENTRO",
                                                                              "SAO PAULO",
                                                                              "SP",
                                                                              "01310100"};
        QTest::newRow("missing keys are empty") << "12345678000196" << QByteArray(R"({"nome": "X"})") << false << ""
                                                << QStringList{"X", "", "", "", "", "", "", "", ""};
        QTest::newRow("thirteen digits") << "1234567800019" << completo << false << "Informar CNPJ com 14 dígitos"
                                         << QStringList();
        QTest::newRow("service reports ERROR")
            << "12345678000197" << QByteArray(R"({"status": "ERROR", "message": "CNPJ inválido"})") << false
            << "Não encontrou CNPJ: 12345678000197" << QStringList();
        // No route is registered for this number, so the look-up fails with the not-found message.
        QTest::newRow("no answer") << "12345678000198" << QByteArray() << false << "Não encontrou CNPJ: 12345678000198"
                                   << QStringList();
    }

    void companyLookUp()
    {
        QFETCH(QString, cnpj);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, vendedor);
        QFETCH(QString, erro);
        QFETCH(QStringList, valores);
        if (!corpo.isEmpty()) {
            m_http.route("/v1/cnpj/" + SomenteNumerosTeste(cnpj), HttpServer::Reply::ok(corpo));
        }
        EmpresaCNPJ e;
        QCOMPARE(falha([&] { e = ConsultarCNPJ(cnpj, vendedor); }), erro);
        if (erro.isEmpty()) {
            QCOMPARE((QStringList{e.nome, e.fantasia, e.logradouro, e.numero, e.complemento, e.bairro, e.municipio, e.uf,
                                  e.cep}),
                     valores);
            // The raw answer text must keep none of the JSON punctuation or escaped slashes.
            for (const char *retirado : {"\"", ",", "{", "}", "[", "]", "\\/"}) {
                QVERIFY2(!e.texto.contains(QLatin1String(retirado)), retirado);
            }
        }
    }

    void newCustomerStartsWithTodayAndDefaults()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        RecordSet &rs = w.registros();
        // A new record starts with today's dates, the default state, IE and active flag, and zero
        // limit and balance.
        rs.insert();
        const auto texto = [&rs](const char *n) { return rs.fieldByName(QLatin1String(n)).asString(); };
        for (const char *data : {"NASCIMENTO", "CADASTRO", "PAGAMENTO"}) {
            QCOMPARE(rs.fieldByName(QLatin1String(data)).value().toDate(), QDate::currentDate());
        }
        QCOMPARE((QStringList{texto("UF"), texto("IE"), texto("ATIVO")}),
                 (QStringList{QStringLiteral("SP"), QStringLiteral("ISENTO"), QStringLiteral("S")}));
        QCOMPARE(rs.fieldByName(QStringLiteral("LIMITE")).value().toDouble(), 0.0);
        QCOMPARE(rs.fieldByName(QStringLiteral("SALDO")).value().toDouble(), 0.0);
        rs.cancel();
    }

    void postalCodeConfirmedFillsTheRecordWithoutPosting_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("endereco");
        QTest::newRow("OK") << int(Prompt::Ok) << "Avenida Paulista";
        QTest::newRow("Cancel") << int(Prompt::Cancelar) << "Rua A";
    }

    void postalCodeConfirmedFillsTheRecordWithoutPosting()
    {
        QFETCH(int, resposta);
        QFETCH(QString, endereco);
        // The window's look-up uses customer 100's stored code, so this route answers it.
        m_http.route("/ws/01310100/json", HttpServer::Reply::ok(RespostaCEP));
        TfCliente w(m_dm);
        abrirClientes(w);
        RecordSet &rs = w.registros();
        QVERIFY(rs.locate(QStringLiteral("CODIGO"), {100}));
        m_respostas.planejadas = {resposta};
        w.aCEPExecute();
        // The prompt lists the four values separated by CR LF.
        QCOMPARE(m_respostas.vistas,
                 QStringList{"Alterar|Logradouro: Avenida Paulista\r\nBairro: Bela Vista\r\nCidade: São Paulo\r\nUF: SP"});
        QCOMPARE(rs.fieldByName(QStringLiteral("ENDERECO")).asString(), endereco);
        // OK fills the fields and leaves the record in edit, Cancel leaves it browsing; neither
        // posts a change.
        QCOMPARE(rs.state(), resposta == Prompt::Ok ? DataState::Edit : DataState::Browse);
        QCOMPARE(rs.changeCount(), 0);
        // The answer goes to the clipboard with quotes and commas removed.
        const QString area = QGuiApplication::clipboard()->text();
        QVERIFY2(area.contains(QStringLiteral("logradouro:")) && !area.contains(u'"') && !area.contains(u','),
                 qPrintable(area));
        rs.cancel();
    }

    void companyLookUpErrorIsShownAndRecordUnchanged()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        RecordSet &rs = w.registros();
        QVERIFY(rs.locate(QStringLiteral("CODIGO"), {100}));
        // A four-digit CNPJ is posted, so aCNPJExecute refuses before sending any request;
        // cancelUpdates then discards the posted change.
        rs.edit();
        rs.fieldByName(QStringLiteral("CNPJ")).setValue(QStringLiteral("1234"));
        rs.post();
        const qsizetype antes = m_http.requests().size();
        w.aCNPJExecute();
        QCOMPARE(m_respostas.vistas, QStringList{"Erro|Informar CNPJ com 14 dígitos"});
        QCOMPARE(m_http.requests().size(), antes);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ana"));
        rs.cancelUpdates();
    }

    void emailToTheListCountsAndListsTheMissingAddresses()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        QStringList enviados;
        // Records each send instead of mailing; an empty result counts as sent.
        w.enviar = [&](const QString &para, const QString &assunto, const QString &corpo, QString &resultado) {
            enviados << para + u'|' + assunto + u'|' + corpo;
            resultado.clear();
        };
        m_respostas.digitar = QStringLiteral("Promoção");
        w.aEnviarEmailExecute();
        const QString corpo = QStringLiteral("Prezado Cliente,\n\nPromoção\n\n------------\n") + m_dm.config.NomeBanca;
        // Customer 101 is skipped and listed in the summary; the body adds the typed text and the
        // shop's name under a rule line.
        QCOMPARE(enviados, (QStringList{"ana@exemplo.com|Promoção|" + corpo, "carla@exemplo.com|Promoção|" + corpo}));
        QCOMPARE(m_respostas.vistas.constLast(),
                 QStringLiteral("Email|Email enviado: 2\n\nErro: Email não cadastrado: 101 Bruno Sem Email\n"));
        QCOMPARE(w.registros().recNo(), 2);
    }

    void emailFailuresAreListedAndTheLoopGoesOn()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        int tentativas = 0;
        // Only the address starting with 'a' fails; the failure is listed and the loop still
        // reaches the next customer.
        w.enviar = [&](const QString &para, const QString &, const QString &, QString &resultado) {
            ++tentativas;
            resultado = para.startsWith(u'a') ? QStringLiteral("Erro: falhou") : QString();
        };
        m_respostas.digitar = QStringLiteral("x");
        w.aEnviarEmailExecute();
        QCOMPARE(tentativas, 2);
        QCOMPARE(m_respostas.vistas.constLast(),
                 QStringLiteral("Email|Email enviado: 1\n\nErro: falhou\nErro: Email não cadastrado: 101 Bruno Sem Email\n"));
    }

    // Sending to a list through a server that never answers: the progress
    // window keeps the program alive and its "Cancelar" stops at once.
    void emailToASilentServerCanBeCancelled()
    {
        // Installs the progress window factory; the guard removes it when the slot ends, failed or
        // not.
        JanelaProgresso::instalar();
        const auto semJanela = qScopeGuard([] { ui::setFabricaProgresso(nullptr); });
        // The local test server takes the connection and never greets.
        m_dm.config.ServidorSMTP = QStringLiteral("127.0.0.1");
        m_dm.config.Porta = QString::number(m_http.port());
        m_dm.config.SSL.clear();
        m_dm.config.ServidorSMTPLogin.clear();
        TfCliente w(m_dm);
        abrirClientes(w);
        w.show();
        int batidas = 0;
        // Ticks every 20 ms while sending; more than 40 ticks means events kept running.
        QTimer relogio;
        relogio.setInterval(20);
        QObject::connect(&relogio, &QTimer::timeout, &w, [&] { ++batidas; });
        relogio.start();
        QString rotulo;
        // After 1.5 s, clicks Cancelar on the modal window named fProgresso and records its title.
        QTimer::singleShot(1500, &w, [&] {
            QWidget *janela = QApplication::activeModalWidget();
            if (janela && janela->objectName() == QLatin1String("fProgresso")) {
                rotulo = janela->windowTitle();
                QTest::mouseClick(janela->findChild<QPushButton *>(QStringLiteral("bCancelar")), Qt::LeftButton);
            }
        });
        m_respostas.digitar = QStringLiteral("Aviso");
        QElapsedTimer tempo;
        tempo.start();
        w.aEnviarEmailExecute();
        QCOMPARE(rotulo, QStringLiteral("Email"));
        // The cancel must end the send well within 8 s.
        QVERIFY2(tempo.elapsed() < 8000, qPrintable(QString::number(tempo.elapsed())));
        QVERIFY2(batidas > 40, qPrintable(QString::number(batidas)));
        QCOMPARE(m_respostas.vistas.constLast(), QStringLiteral("Email|Email enviado: 0\n\nEnvio cancelado.\n"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void cancellingThePromptSendsNothing()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        bool chamado = false;
        w.enviar = [&](const QString &, const QString &, const QString &, QString &) { chamado = true; };
        // No typed answer is set, so the prompt is cancelled and enviar never runs.
        w.aEnviarEmailExecute();
        QVERIFY(!chamado);
        QCOMPARE(m_respostas.vistas, QStringList{"Email|"});
    }

    void routeGoesFromTheShopToTheParty()
    {
        TfCliente w(m_dm);
        abrirClientes(w);
        QVERIFY(w.registros().locate(QStringLiteral("CODIGO"), {100}));
        QStringList origem;
        QStringList destino;
        w.mostrarRota = [&](const QStringList &o, const QStringList &d) {
            origem = o;
            destino = d;
        };
        w.aRotaExecute();
        // Both lists are street, number, city, state and postal code: origin from CONFIGURAR,
        // destination from customer 100.
        QCOMPARE(origem, (QStringList{"Rua da Banca", "5", "Campinas", "SP", "13010000"}));
        QCOMPARE(destino, (QStringList{"Rua A", "10", "Santos", "SP", "01310100"}));
    }

    void windowsDiffer_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("ajuda");
        QTest::addColumn<QString>("mascaraFone");
        // Columns: window type, title, help context and phone mask; only the seller's mask
        // differs.
        QTest::newRow("customer") << int(TfPessoa::Tipo::Cliente) << "Cliente" << 510 << "99 9999 9999;0; ";
        QTest::newRow("seller") << int(TfPessoa::Tipo::Vendedor) << "Vendedor" << 530 << "(99) 9999-9999;0; ";
        QTest::newRow("supplier") << int(TfPessoa::Tipo::Fornecedor) << "Fornecedor" << 550 << "99 9999 9999;0; ";
    }

    void windowsDiffer()
    {
        QFETCH(int, tipo);
        QFETCH(QString, titulo);
        QFETCH(int, ajuda);
        QFETCH(QString, mascaraFone);
        TfPessoa w(m_dm, TfPessoa::Tipo(tipo));
        QCOMPARE(w.windowTitle(), titulo);
        QCOMPARE(w.helpContext(), ajuda);
        // The keys the permission tree shows each action by: "Etiqueta" and
        // "Exportar" are two nodes, and each governs its own action.
        w.marcarChaves();
        // Each action's key is the window's help context plus 9 to 13, so a customer's "Etiqueta"
        // gets 519.
        const QList<QPair<QAction *, int>> chaves = {{w.aEtiqueta, ajuda + 9},
                                                     {w.aExportar, ajuda + 10},
                                                     {w.aImportar, ajuda + 11},
                                                     {w.aRelatorio, ajuda + 12},
                                                     {w.aRota, ajuda + 13}};
        for (const auto &[acao, chave] : chaves) {
            QCOMPARE(acao->property("tag").toInt(), chave);
        }
        QCOMPARE(w.registros().fieldByName(QStringLiteral("FONE2")).editMask, mascaraFone);
        QCOMPARE(w.registros().fieldByName(QStringLiteral("CEP")).editMask, QStringLiteral("99999-999;0; "));
        // The select reads the table named by the uppercased title.
        QVERIFY(w.SelectTodos.contains(QStringLiteral("FROM ") + titulo.toUpper() + u' '));
    }

private:
    // Keeps only ASCII digits as bytes for building route paths: "12.345.678/0001-95" gives
    // "12345678000195".
    static QByteArray SomenteNumerosTeste(const QString &texto)
    {
        QByteArray d;
        for (const QChar c : texto) {
            if (c >= u'0' && c <= u'9') {
                d += char(c.unicode());
            }
        }
        return d;
    }
};

QTEST_MAIN(TstPessoas)
#include "tst_pessoas.moc"
