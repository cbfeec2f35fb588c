/*
 * Tests the editions window TfEdicao and the cover functions: the NFe product file export, the
 * cover tab and the file chooser, and cover downloads through BaixarCapas against a local
 * HttpServer. initTestCase moves the settings to a temporary folder, creates the database and one
 * supplier, and sets the shared server as both cover services; tests that need their own server
 * swap it in with servicos and put the shared one back with a scope guard. edicao inserts a
 * product and an edition with the same code, abrir loads a code range into cdsEdicao, and cleanup
 * cancels any edit, closes the set, clears the seen answers and drops any progress factory.
 */
#include "HttpServer.h"
#include "Janela.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Capa.h"
#include "base/Progresso.h"
#include "data/Web.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "forms/Edicao.h"
#include "widgets/JanelaProgresso.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {

// A real JPEG picture of one colour.
QByteArray jpeg(int largura = 40, int altura = 60)
{
    // The default 40 by 60 is the size abaCapa expects the loaded cover to have.
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    QByteArray dados;
    QBuffer buffer(&dados);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "JPG");
    return dados;
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    // A placeholder instead of an empty array keeps a missing file from matching expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

void gravarArquivo(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    // QVERIFY in a void helper only returns from the helper; the test that called it goes on but
    // is marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// The first service's path for a cover: for CAPA "12345678AB01" the data rows expect product
// "12345678" and edition "AB01"; for "REV0002" the whole name as product and an empty edition.
QByteArray pedido1(const QByteArray &produto, const QByteArray &edicao)
{
    return "/rsc/GerenciadorImagens?tipoImagem=Capa&codProduto=" + produto + "&numEdicao=" + edicao;
}

// Records the window's caption while each request runs.
class LegendaNoPedido : public ui::Progresso
{
public:
    // Each aguardar notes the window's caption at that moment, then runs the work through the base
    // class so the request still happens.
    LegendaNoPedido(QWidget &janela, QStringList &legendas) : m_janela(janela), m_legendas(legendas) {}
    void aguardar(const std::function<void()> &trabalho) override
    {
        m_legendas << m_janela.windowTitle();
        Progresso::aguardar(trabalho);
    }

private:
    QWidget &m_janela;
    QStringList &m_legendas;
};

} // namespace

// Each slot is a test; cleanup runs after each one so the editions set and the progress factory
// never carry over.
class TstCapa : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // The default server, whose address is the cover services' setting outside the tests that use
    // their own.
    HttpServer m_http;

    RecordSet &edicoes() { return *m_dm.cdsEdicao; }
    // Returns whatever the connection's execute returns for the statement.
    int executar(const QString &sql, const QVariantMap &params = {}) { return m_dm.Conexao().execute(sql, params); }

    // An edition of a new product; the edition's code is `codigo`.
    void edicao(int codigo, const QString &nome, const QString &barras, const char *preco, const QString &capa)
    {
        // The price is spliced as literal SQL text through %1; CODIGO and CODIGOF both take
        // codigo, and the supplier is the lowest FORNECEDOR ID, the one initTestCase inserted.
        executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                "ASSUNTO_ID, GRUPO_ID, PRECO) "
                                "VALUES (:C, :C, :N, (SELECT MIN(ID) FROM FORNECEDOR), 1, 1, 1, 1, %1)")
                     .arg(QString::fromLatin1(preco)),
                 {{QStringLiteral("C"), codigo}, {QStringLiteral("N"), nome}});
        // An empty barras or capa is stored as NULL rather than an empty string.
        executar(QStringLiteral("INSERT INTO EDICAO (CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, "
                                "CODIGO_BARRAS, PRECO, CAPA, LANCAMENTO, RECOLHIMENTO) "
                                "VALUES (:C, :C, (SELECT ID FROM PRODUTO WHERE CODIGO = :C), 'Titulo', '12', :B, %1, "
                                ":K, CURRENT_DATE, CURRENT_DATE)")
                     .arg(QString::fromLatin1(preco)),
                 {{QStringLiteral("C"), codigo},
                  {QStringLiteral("B"), barras.isEmpty() ? QVariant() : QVariant(barras)},
                  {QStringLiteral("K"), capa.isEmpty() ? QVariant() : QVariant(capa)}});
    }

    // Shows the window on the editions with codes in [de, ate], by code.
    void abrir(TfEdicao &w, int de, int ate)
    {
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = edicoes();
        rs.close();
        // For de 7001 and ate 7006 the set holds the six editions of exportarNFe in code order.
        rs.commandText = rs.baseSql + QStringLiteral("WHERE E.CODIGO BETWEEN %1 AND %2 ORDER BY E.CODIGO").arg(de).arg(ate);
        rs.open();
        QVERIFY(!rs.isEmpty());
    }

    void servicos(const QString &host)
    {
        // Capa1 and Capa2 both point at the same host, so one server answers for both services.
        QSettings s(QStringLiteral("Velto"), QStringLiteral("Velto"));
        s.setValue(QStringLiteral("Servicos/Capa1"), host);
        s.setValue(QStringLiteral("Servicos/Capa2"), host);
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_capa")));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora')"));
        servicos(m_http.url(QString()));
    }

    void cleanup()
    {
        // A test that failed midway may leave the set in Edit or Insert; cancelling first lets the
        // close go through.
        if (edicoes().active() && edicoes().state() != DataState::Browse) {
            edicoes().cancel();
        }
        edicoes().close();
        m_respostas.vistas.clear();
        // Null drops any factory a test installed, so later progress uses the default.
        ui::setFabricaProgresso(nullptr);
    }

    // --- Product file ----------------------------------------------------------

    // The lines the invoice issuer reads, byte for byte: EANs of 8, 12 and 13
    // digits kept, 10 digits or letters dropped, only the first 13
    // characters of a long code; the name cleaned of accents and of "|"; the
    // price with a full stop. The file is replaced in one piece, and
    // cancelling the dialog writes nothing.
    void exportarNFe()
    {
        edicao(7001, QStringLiteral("Revista Ação|Já"), QStringLiteral("12345670"), "1234.5", QString());
        edicao(7002, QStringLiteral("Álbum"), QStringLiteral("123456789012"), "0", QString());
        edicao(7003, QStringLiteral("Livro"), QStringLiteral("7891234567895"), "39.9", QString());
        edicao(7004, QStringLiteral("Gibi"), QStringLiteral("1234567890"), "2.5", QString());
        edicao(7005, QStringLiteral("Jornal"), QStringLiteral("ABCDEFGH"), "3", QString());
        edicao(7006, QStringLiteral("Coleção"), QStringLiteral("978123456789012345"), "0.0001", QString());
        TfEdicao w(m_dm);
        abrir(w, 7001, 7006);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("produtos.txt"));
        // Drives the file dialog from a zero-delay timer: checks the five filters, turns off the
        // overwrite question so the old file brings no box, picks the NFe filter and accepts or
        // rejects.
        const auto exportar = [&](bool aceitar) {
            bool visto = false;
            QTimer::singleShot(0, &w, [&] {
                auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!d) {
                    return;
                }
                visto = true;
                QCOMPARE(d->nameFilters(),
                         (QStringList{"Texto (*.csv)", "Texto (*.txt)", "XML (*.xml)", "Binário (*.cds)", "NFe (*.txt)"}));
                d->setOption(QFileDialog::DontConfirmOverwrite);
                d->setDirectory(pasta.path());
                d->selectNameFilter(QStringLiteral("NFe (*.txt)"));
                d->selectFile(arquivo);
                QMetaObject::invokeMethod(d, aceitar ? "accept" : "reject");
            });
            w.aExportar->trigger();
            QVERIFY(visto);
        };
        exportar(false);
        // Rejecting the dialog leaves the folder empty: no file and no temporary copy.
        QVERIFY(QDir(pasta.path()).isEmpty());

        // A longer file of "x" beforehand: the exact content afterwards proves the file was
        // replaced whole rather than written over.
        gravarArquivo(arquivo, QByteArray(4000, 'x'));
        exportar(true);
        const QByteArray depois = "M|0|1|\r\nN|41|0|||||||\r\n";
        // A header with the count 6, then four lines per edition; for example price "1234.5" is
        // written "1234.5000" and the 18-digit code is cut to "9781234567890".
        const QByteArray esperado =
            "PRODUTO|6|\r\n"
            "A|1.02|\r\nI|7001|Revista Acao.Ja|12345670||||UN|1234.5000|12345670|UN|1234.5000|1.0000|\r\n"
            + depois + "A|1.02|\r\nI|7002|Album|123456789012||||UN|0.0000|123456789012|UN|0.0000|1.0000|\r\n" + depois
            + "A|1.02|\r\nI|7003|Livro|7891234567895||||UN|39.9000|7891234567895|UN|39.9000|1.0000|\r\n" + depois
            + "A|1.02|\r\nI|7004|Gibi|||||UN|2.5000||UN|2.5000|1.0000|\r\n" + depois
            + "A|1.02|\r\nI|7005|Jornal|||||UN|3.0000||UN|3.0000|1.0000|\r\n" + depois
            + "A|1.02|\r\nI|7006|Colecao|9781234567890||||UN|0.0001|9781234567890|UN|0.0001|1.0000|\r\n" + depois;
        QCOMPARE(lerArquivo(arquivo), esperado);
        // Nothing but the file: the temporary copy was renamed into place.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"produtos.txt"});
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        w.close();
    }

    // --- Cover tab and chooser ----------------------------------------------

    // The picture fills the tab's height or width, centred, without the
    // buttons; the hint gives the edition in eight aligned lines in a
    // fixed-pitch font. A file that is not a picture, or none, leaves the
    // tab empty with the reader's error as the hint.
    void abaCapa()
    {
        QTemporaryDir pasta;
        // The folder ends with "/" because cover names are appended to it.
        m_dm.config.PastaCapa = pasta.path() + u'/';
        gravarArquivo(pasta.filePath(QStringLiteral("boa.jpg")), jpeg());
        gravarArquivo(pasta.filePath(QStringLiteral("ruim.jpg")), QByteArray("<html>erro</html>"));
        // " boa " with spaces must still find boa.jpg, whose picture is 40 by 60; the second and
        // third editions name a file that is not a picture and no file at all.
        edicao(7101, QStringLiteral("Revista Boa"), QStringLiteral("7891234567895"), "5", QStringLiteral(" boa "));
        edicao(7102, QStringLiteral("Revista Ruim"), QString(), "5", QStringLiteral("ruim"));
        edicao(7103, QStringLiteral("Revista Sem Arquivo"), QString(), "5", QStringLiteral("nenhum"));
        TfEdicao w(m_dm);
        w.resize(600, 500);
        abrir(w, 7101, 7103);
        // Kept to check the tab swaps the hint font for a fixed-pitch one and gives it back.
        const QFont fonteAntes = QToolTip::font();

        w.pcCadastro->setCurrentWidget(w.tsCapa);
        QVERIFY(!w.pBotoes->isVisible());
        QVERIFY(QFontInfo(QToolTip::font()).fixedPitch());
        QCOMPARE(w.imgCapa->imagem().size(), QSize(40, 60));
        QCOMPARE(w.imgCapa->toolTip(), QStringLiteral("Código Produto..: 7101\n"
                                                      "Códigof Produto.: 7101\n"
                                                      "Nome Produto....: Revista Boa\n"
                                                      "Código Edição...: 7101\n"
                                                      "Códigof Edição..: 7101\n"
                                                      "Título Capa.....: Titulo\n"
                                                      "Edição Capa.....: 12\n"
                                                      "Código Barras...: 7891234567895"));
        // Drawn scaled to fit and centred.
        const QImage tela = w.imgCapa->grab().toImage();
        // The expected picture area is 40 by 60 scaled to fit the widget, keeping the aspect, and
        // centred; in a 300 by 300 widget that is 200 by 300.
        QRect area(QPoint(), QSize(40, 60).scaled(w.imgCapa->size(), Qt::KeepAspectRatio));
        area.moveCenter(w.imgCapa->rect().center());
        QVERIFY(area.width() > 40 && area.height() > 60);
        const auto vermelho = [&tela](QPoint p) {
            // The grab is in device pixels, so logical points are scaled by its pixel ratio before
            // reading.
            const QColor c = tela.pixelColor(p * tela.devicePixelRatio());
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        QVERIFY(vermelho(area.center()));
        QVERIFY(vermelho(area.topLeft() + QPoint(3, 3)));
        QVERIFY(vermelho(area.bottomRight() - QPoint(3, 3)));
        // The picture leaves a margin on at least one side; a point 4 pixels into that margin must
        // not be red.
        QVERIFY(area.left() > 5 || area.top() > 5);
        QVERIFY(!vermelho(area.left() > 5 ? QPoint(area.left() - 4, area.center().y())
                                          : QPoint(area.center().x(), area.top() - 4)));

        // Rows 2 and 3: leaving and reentering the tab shows the buttons and the old font on the
        // form, and an empty picture with an error hint on the cover tab.
        for (int linha : {1, 2}) {
            w.pcCadastro->setCurrentWidget(w.tsFormulario);
            QVERIFY(w.pBotoes->isVisible());
            QCOMPARE(QToolTip::font(), fonteAntes);
            edicoes().next();
            w.pcCadastro->setCurrentWidget(w.tsCapa);
            QVERIFY2(w.imgCapa->imagem().isNull(), qPrintable(QString::number(linha)));
            QVERIFY(!w.imgCapa->toolTip().isEmpty());
            QVERIFY(!w.imgCapa->toolTip().startsWith(QStringLiteral("Código Produto")));
        }
        // Closed on the cover tab: the other windows get their hint font back.
        QVERIFY(QToolTip::font() != fonteAntes);
        w.close();
        QCOMPARE(QToolTip::font(), fonteAntes);
    }

    // "Capa..." opens the chooser in the cover folder on the current name and
    // stores the chosen file's name without folder and ".jpg" (any case),
    // editing the row; cancelling changes nothing.
    void escolherCapa()
    {
        // escolherArquivoCapa is replaced so each call is recorded and answered with resposta; an
        // empty answer stands for cancelling.
        m_dm.config.PastaCapa = QStringLiteral("/capas/");
        edicao(7201, QStringLiteral("Revista"), QString(), "5", QStringLiteral("antiga"));
        TfEdicao w(m_dm);
        abrir(w, 7201, 7201);
        QStringList pedidos;
        QString resposta;
        w.escolherArquivoCapa = [&](const QString &pasta, const QString &nome) {
            pedidos << pasta + u'|' + nome;
            return resposta;
        };
        // An empty answer leaves the row in Browse with CAPA unchanged.
        w.aCapa->trigger();
        QCOMPARE(edicoes().state(), DataState::Browse);
        QCOMPARE(edicoes().fieldByName(QStringLiteral("CAPA")).asString(), QStringLiteral("antiga"));

        // Folder and the upper-case ".JPG" are dropped, leaving "Revista 01", and the row goes
        // into Edit.
        resposta = QStringLiteral("/outra/pasta/Revista 01.JPG");
        w.aCapa->trigger();
        QCOMPARE(edicoes().state(), DataState::Edit);
        QCOMPARE(edicoes().fieldByName(QStringLiteral("CAPA")).asString(), QStringLiteral("Revista 01"));
        // Again while editing: stays in the same edit.
        resposta = QStringLiteral("/capas/nova.jpg");
        w.aCapa->trigger();
        QCOMPARE(edicoes().state(), DataState::Edit);
        QCOMPARE(edicoes().fieldByName(QStringLiteral("CAPA")).asString(), QStringLiteral("nova"));
        // Each call gets the cover folder and the CAPA current at that moment.
        QCOMPARE(pedidos, (QStringList{"/capas/|antiga", "/capas/|antiga", "/capas/|Revista 01"}));
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        edicoes().cancel();
        w.close();
    }

    // --- Cover download --------------------------------------------------------

    // Each edition: first service, then second, only while the file is
    // missing; kept only for status 200 with a JPEG body; a CAPA that could
    // name a file outside the folder is refused without any request.
    void baixarCapas_data()
    {
        QTest::addColumn<QString>("capa");
        // "jpeg" and "html" are answered with status 200; a service with no route answers 404.
        QTest::addColumn<QByteArray>("resposta1"); // "jpeg", "html" or empty (404)
        QTest::addColumn<QByteArray>("resposta2");
        QTest::addColumn<bool>("existe"); // the file is there beforehand
        QTest::addColumn<QList<QByteArray>>("pedidos");
        QTest::addColumn<QString>("falta"); // the miss line, empty for none

        const QByteArray capa2 = "/capas/REV0002.jpg";
        // Found at the first service, so the second is never asked.
        QTest::newRow("jpeg do primeiro") << "12345678AB01" << QByteArray("jpeg") << QByteArray() << false
                                          << QList<QByteArray>{pedido1("12345678", "AB01")} << QString();
        QTest::newRow("404 e jpeg do segundo") << "REV0002" << QByteArray() << QByteArray("jpeg") << false
                                               << QList<QByteArray>{pedido1("REV0002", ""), capa2} << QString();
        QTest::newRow("404 nos dois") << "REV0002" << QByteArray() << QByteArray() << false
                                      << QList<QByteArray>{pedido1("REV0002", ""), capa2} << "REV0002.jpg Nome";
        QTest::newRow("pagina html com 200") << "REV0002" << QByteArray("html") << QByteArray("html") << false
                                             << QList<QByteArray>{pedido1("REV0002", ""), capa2} << "REV0002.jpg Nome";
        QTest::newRow("ja existe") << "REV0002" << QByteArray("jpeg") << QByteArray("jpeg") << true << QList<QByteArray>{}
                                   << QString();
        // The space is sent as %20 to both services, and the saved file keeps the plain name.
        QTest::newRow("branco codificado") << "capa 1" << QByteArray() << QByteArray("jpeg") << false
                                           << QList<QByteArray>{pedido1("capa%201", ""), "/capas/capa%201.jpg"} << QString();
        // Each name has a separator, "..", a drive colon, an absolute path or a newline; none may
        // lead to a request or a file, and each is reported as invalid.
        const char *const hostis[] = {"../x", "a/b", "..\\x", "x..y", "c:x", "/etc/x", "x\ny"};
        for (const char *h : hostis) {
            QTest::newRow(h) << QString::fromLatin1(h) << QByteArray("jpeg") << QByteArray("jpeg") << false
                             << QList<QByteArray>{}
                             << QString::fromLatin1(h) + QStringLiteral(".jpg Nome (nome de arquivo inválido)");
        }
        // A blank CAPA trims to empty: no request, and the miss line begins with ".jpg".
        QTest::newRow("vazia") << "  " << QByteArray() << QByteArray() << false << QList<QByteArray>{}
                               << ".jpg Nome (sem nome de capa)";
    }

    void baixarCapas()
    {
        QFETCH(QString, capa);
        QFETCH(QByteArray, resposta1);
        QFETCH(QByteArray, resposta2);
        QFETCH(bool, existe);
        QFETCH(QList<QByteArray>, pedidos);
        QFETCH(QString, falta);

        // A fresh server per data row, so requests() holds only this row's requests.
        HttpServer http;
        servicos(http.url(QString()));
        // The guard puts the shared server back even when a QCOMPARE returns early.
        const auto restaurar = qScopeGuard([this] { servicos(m_http.url(QString())); });
        const auto resposta = [](const QByteArray &tipo) {
            return tipo == "jpeg" ? HttpServer::Reply::ok(jpeg(), "image/jpeg")
                                  : HttpServer::Reply::ok("<html><body>Erro</body></html>", "text/html");
        };
        // Routes use the trimmed name, since the requests carry it; a service with no route
        // answers 404.
        const QString t = capa.trimmed();
        if (!resposta1.isEmpty()) {
            http.route(QUrl(UrlCapa1(QString(), t)).toEncoded(), resposta(resposta1));
        }
        if (!resposta2.isEmpty()) {
            http.route(QUrl(UrlCapa2(QString(), t)).toEncoded(), resposta(resposta2));
        }
        // The cover folder inside another, to see nothing written beside it.
        QTemporaryDir raiz;
        QVERIFY(QDir(raiz.path()).mkdir(QStringLiteral("capas")));
        const QString pasta = raiz.filePath(QStringLiteral("capas")) + u'/';
        const QByteArray antes = "arquivo anterior";
        if (existe) {
            gravarArquivo(pasta + t + QStringLiteral(".jpg"), antes);
        }

        ui::Progresso progresso;
        // Takes the folder, pairs of CAPA and name, and a progress; returns one miss line per
        // edition whose cover was not saved.
        const QStringList faltas = BaixarCapas(pasta, {{capa, QStringLiteral("Nome")}}, progresso);

        QCOMPARE(http.requests(), pedidos);
        QCOMPARE(faltas, falta.isEmpty() ? QStringList() : QStringList{falta});
        // Hidden files are listed too, so a leftover temporary file would show.
        const QStringList arquivos = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
        if (existe) {
            QCOMPARE(lerArquivo(pasta + t + QStringLiteral(".jpg")), antes);
        } else if (falta.isEmpty()) {
            QCOMPARE(arquivos, QStringList{t + QStringLiteral(".jpg")});
            QCOMPARE(lerArquivo(pasta + t + QStringLiteral(".jpg")), jpeg());
        } else {
            QCOMPARE(arquivos, QStringList());
        }
        // The outer folder holds only "capas": nothing was written beside the cover folder.
        QCOMPARE(QDir(raiz.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"capas"});
    }

    // "Download Capa" in the window: every edition of the list, the caption
    // showing the file and the name during its requests, then the misses in
    // one box under their count, and the caption back.
    void downloadNaJanela()
    {
        // Three editions: 7301 is served by the shared server, 7302 has no route so both services
        // answer 404, and 7303 is an invalid name.
        QTemporaryDir pasta;
        m_dm.config.PastaCapa = pasta.path() + u'/';
        m_http.route(pedido1("12345678", "AB01"), HttpServer::Reply::ok(jpeg(), "image/jpeg"));
        edicao(7301, QStringLiteral("Revista A"), QString(), "5", QStringLiteral("12345678AB01"));
        edicao(7302, QStringLiteral("Revista B"), QString(), "5", QStringLiteral("FALTA01"));
        edicao(7303, QStringLiteral("Revista C"), QString(), "5", QStringLiteral("../x"));
        TfEdicao w(m_dm);
        abrir(w, 7301, 7303);
        QStringList legendas;
        // Every progress the window creates becomes a LegendaNoPedido, recording the caption at
        // each request.
        ui::setFabricaProgresso([&](const QString &, int) -> std::unique_ptr<ui::Progresso> {
            return std::make_unique<LegendaNoPedido>(w, legendas);
        });
        QVERIFY(w.pmCadastro->actions().contains(w.aDownloadCapa));
        w.aDownloadCapa->trigger();
        // One caption for A, found at once; two for B, one per service; none for C, refused before
        // any request.
        QCOMPARE(legendas, (QStringList{"12345678AB01.jpg Revista A", "FALTA01.jpg Revista B", "FALTA01.jpg Revista B"}));
        QCOMPARE(m_respostas.vistas, QStringList{"Capa não encontrada: 2|FALTA01.jpg Revista B\n"
                                                 "../x.jpg Revista C (nome de arquivo inválido)"});
        QCOMPARE(w.windowTitle(), QStringLiteral("Edição"));
        QCOMPARE(lerArquivo(pasta.filePath(QStringLiteral("12345678AB01.jpg"))), jpeg());
        w.close();
    }

    // A request that never gets an answer: "Cancelar" in the progress window,
    // or closing the editions window, stops it at once; nothing is written,
    // nothing more is asked, no misses are shown, and a closed window closes.
    void cancelarDownload_data()
    {
        QTest::addColumn<bool>("fechar");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("fechar a janela") << true;
    }

    void cancelarDownload()
    {
        QFETCH(bool, fechar);
        QTemporaryDir pasta;
        m_dm.config.PastaCapa = pasta.path() + u'/';
        HttpServer http;
        servicos(http.url(QString()));
        const auto restaurar = qScopeGuard([this] {
            servicos(m_http.url(QString()));
            DefinirTemposWeb(0, 0);
        });
        // Long enough that only the cancel can end the request within the test.
        DefinirTemposWeb(5000, 120000);
        // A silent reply never answers, so the download can only end by cancelling.
        http.route(pedido1("LENTA001", ""), HttpServer::Reply::silent());
        if (edicoes().active()) {
            edicoes().close();
        }
        // The rows are created once and the second data row reuses them.
        if (m_dm.Pesquisar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE CODIGO = 7401"))->field(0).asInteger() == 0) {
            edicao(7401, QStringLiteral("Revista Lenta"), QString(), "5", QStringLiteral("LENTA001"));
            edicao(7402, QStringLiteral("Revista Seguinte"), QString(), "5", QStringLiteral("SEGUINTE"));
        }
        // Installs the progress window with a "bCancelar" button, which the Cancelar row clicks.
        JanelaProgresso::instalar();
        TfEdicao w(m_dm);
        abrir(w, 7401, 7402);
        // Polls every 20 ms; once the first request has arrived it acts once, closing the window
        // or clicking Cancelar.
        QTimer vigia;
        vigia.setInterval(20);
        bool feito = false;
        QObject::connect(&vigia, &QTimer::timeout, &w, [&] {
            if (feito || http.requests().isEmpty()) {
                return;
            }
            feito = true;
            if (fechar) {
                w.close();
            } else {
                auto *d = QApplication::activeModalWidget();
                auto *b = d ? d->findChild<QPushButton *>(QStringLiteral("bCancelar")) : nullptr;
                QVERIFY(b);
                b->click();
            }
        });
        vigia.start();
        QElapsedTimer tempo;
        tempo.start();
        w.aDownloadCapa->trigger();
        vigia.stop();
        QVERIFY(feito);
        // Under 10 seconds, against the much longer times set above, shows the cancel ended the
        // wait.
        QVERIFY2(tempo.elapsed() < 10000, qPrintable(QString::number(tempo.elapsed())));
        // Only the first request: the second service and the next edition are never asked.
        QCOMPARE(http.requests(), QList<QByteArray>{pedido1("LENTA001", "")});
        QVERIFY(QDir(pasta.path()).isEmpty());
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
        QCOMPARE(w.isVisible(), !fechar);
        QCOMPARE(w.windowTitle(), QStringLiteral("Edição"));
        w.close();
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN builds the application and runs every slot of TstCapa.
QTEST_MAIN(TstCapa)
#include "tst_capa.moc"
