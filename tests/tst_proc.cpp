/*
 * Checks the text, tax-number, file, map and web routines with one QtTest class. initTestCase
 * moves user settings into a temporary folder and replaces the URL opener with a recorder that
 * fills m_opened. It also sets short web time limits and starts a local HttpServer with fixed
 * routes, which later tests reach through urlOf. init empties m_opened before each test and data
 * row, so each map test sees only the URLs it opened. Each *_data function adds rows that the
 * matching test fetches; the validation tests choose the CPF or CNPJ routine from the row name's
 * prefix.
 */
#include "HttpServer.h"

#include "base/Erro.h"
#include "data/Rotinas.h"
#include "base/Ui.h"
#include "data/Web.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Bytes of a string literal, embedded zeros included.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's terminating zero, so N - 1 keeps every written byte, inner zeros
    // included, and drops only that final one.
    return QByteArray(text, qsizetype(N - 1));
}

QByteArray lerArquivo(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields the marker text instead of an empty array, so the
    // comparison fails even when an empty content is expected.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void gravarArquivo(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

// A port on 127.0.0.1 where nothing listens.
quint16 portaFechada()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Port 0 makes the system pick a free port; once the probe is destroyed nothing listens there,
    // so connections to it are refused.
    return probe.serverPort(); // closed again when `probe` goes
}

// The server's compact answer lists logradouro before cep, which lets the tests see that keys are
// reordered.
const QByteArray Cep = R"({"logradouro":"Praça da Sé","cep":"01001-000"})";
// ConsultarJson is expected to return this form: keys sorted (cep before logradouro), four-space
// indent and a final newline.
const QString CepIndentado = QStringLiteral("{\n"
                                            "    \"cep\": \"01001-000\",\n"
                                            "    \"logradouro\": \"Praça da Sé\"\n"
                                            "}\n");

} // namespace

class TstProc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<HttpServer> m_server;
    // URLs handed to the replacement opener, in call order, instead of being opened in a browser.
    QList<QUrl> m_opened;

    // A target that starts with '/' is a path on the test server; anything else is used as a whole
    // URL, such as a closed port or a file address.
    QString urlOf(const QString &target) const { return target.startsWith(u'/') ? m_server->url(target) : target; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Native user-scope settings now go to the temporary folder, so mostrarMapaHost can write
        // Servicos/Mapa without touching the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        ui::setUrlOpener([this](const QUrl &url) {
            m_opened.append(url);
            // Returning true reports each open as successful.
            return true;
        });
        // Short limits, so that the cases that wait for them stay quick.
        DefinirTemposWeb(500, 800);

        m_server = std::make_unique<HttpServer>();
        // A non-zero port shows the server is listening before any route is added.
        QVERIFY(m_server->port() != 0);
        using Reply = HttpServer::Reply;
        m_server->route("/cep", Reply::ok(Cep));
        m_server->route("/lista", Reply::ok(R"([1,{"a":true}])"));
        // The body is a Latin-1 byte sequence with the charset declared in the header; the test
        // expects the text decoded by that charset, not as UTF-8.
        m_server->route("/latin1", Reply::ok("{\"l\":\"Pra\xe7"
                                             "a\"}",
                                             "application/json; charset=ISO-8859-1"));
        m_server->route("/antigo", Reply::redirect("/cep"));
        // Redirects to itself, so a client that follows redirects never reaches a final answer.
        m_server->route("/ciclo", Reply::redirect("/ciclo"));
        Reply notFound = Reply::ok(R"({"erro":true})");
        // The body is valid JSON but the status is 404, to show that the status alone makes the
        // query fail.
        notFound.status = 404;
        m_server->route("/404json", notFound);
        m_server->route("/html", Reply::ok("<html><body>oi</body></html>", "text/html"));
        m_server->route("/escalar", Reply::ok("42"));
        m_server->route("/vazio", Reply::ok(""));
        m_server->route("/quebrado", Reply::ok(R"({"a":)"));
        m_server->route("/mudo", Reply::silent());
        m_server->route("/cortado", Reply::truncated(QByteArray(64 * 1024, 'x')));
    }

    void cleanupTestCase()
    {
        ui::setUrlOpener({});
        // Resets the web limits set by initTestCase once all tests have run.
        DefinirTemposWeb(0, 0);
    }

    // Runs before each test function and each data row, so counts such as m_opened.size() cover
    // only the current row.
    void init() { m_opened.clear(); }

    // --- text ---

    void removerAcentos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed, accents dropped") << "  São João  "
                                                  << "Sao Joao";
        QTest::newRow("every letter of the table") << QStringLiteral("àèìòùâêîôûãõáéíóúäëïöüçÀÈÌÒÙÂÊÎÔÛÃÕÁÉÍÓÚÄËÏÖÜÇ;ªº|\"")
                                                   << "aeiouaeiouaoaeiouaeioucAEIOUAEIOUAOAEIOUAEIOUC,....";
        QTest::newRow("separators of a pipe file") << "1ª ed.; nº 5 | \"Veja\""
                                                   << "1. ed., n. 5 . .Veja.";
        QTest::newRow("line breaks and tabs") << "linha 1\r\nlinha\t2"
                                              << "linha 1 linha 2";
        QTest::newRow("no double blanks") << "a    b  \n  c"
                                          << "a b c";
        QTest::newRow("other characters become blanks") << "preço € 5 ñx"
                                                        << "preco 5 x";
        // The emoji takes two UTF-16 units yet yields one blank, so "a b" and not "a  b".
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600b") << "a b";
        QTest::newRow("control characters trimmed") << QStringLiteral("\x01"
                                                                      "abc\x1f")
                                                    << "abc";
        QTest::newRow("empty") << ""
                               << "";
    }
    void removerAcentos()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(RemoverAcentos(text), expected);
    }

    void somenteNumeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("formatted CPF") << "529.982.247-25"
                                       << "52998224725";
        QTest::newRow("no digits") << "(abc) -"
                                   << "";
        // Only ASCII 0 to 9 survive; the Arabic-Indic two and the superscript two are dropped
        // although both are digits in Unicode.
        QTest::newRow("non-ASCII digits dropped") << QStringLiteral("1\u0662\u00B23") << "13";
    }
    void somenteNumeros()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SomenteNumeros(text), expected);
    }

    void adicionarCondicao()
    {
        QString where;
        // A false condition leaves the clause untouched, even while it is still empty.
        AdicionarCondicao(false, where, QStringLiteral("X = 0 "));
        QCOMPARE(where, QString());
        AdicionarCondicao(true, where, QStringLiteral("NOME LIKE :NOME "));
        AdicionarCondicao(false, where, QStringLiteral("X = 0 "));
        AdicionarCondicao(true, where, QStringLiteral("ATIVO = 'S' "));
        // The first true condition opens the clause with "WHERE ", later ones join with "AND ",
        // and each fragment keeps its own trailing blank.
        QCOMPARE(where, QStringLiteral("WHERE NOME LIKE :NOME AND ATIVO = 'S' "));
    }

    void contarCaractere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("c");
        QTest::addColumn<int>("expected");
        // Counts every occurrence, adjacent ones included: "a;b;;c;" has four semicolons.
        QTest::newRow("script") << "a;b;;c;" << QChar(u';') << 4;
        QTest::newRow("case sensitive") << "aAa" << QChar(u'A') << 1;
        QTest::newRow("empty") << "" << QChar(u';') << 0;
    }
    void contarCaractere()
    {
        QFETCH(QString, text);
        QFETCH(QChar, c);
        QFETCH(int, expected);
        QCOMPARE(ContarCaractere(text, c), expected);
    }

    void completar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("left");
        QTest::newRow("padded") << "abc" << 5 << "abc  "
                                << "  abc";
        QTest::newRow("exact width") << "abc" << 3 << "abc"
                                     << "abc";
        // Padding only widens: a text longer than the width comes back whole from both sides.
        QTest::newRow("longer is unchanged") << "abc" << 2 << "abc"
                                             << "abc";
        QTest::newRow("blanks kept") << " a " << 4 << " a  "
                                     << "  a ";
        QTest::newRow("empty") << "" << 2 << "  "
                               << "  ";
    }
    void completar()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, right);
        QFETCH(QString, left);
        QCOMPARE(CompletarDireita(text, width), right);
        QCOMPARE(CompletarEsquerda(text, width), left);
    }

    void completarZeros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed and padded") << " 12 " << 5 << "00012";
        // After trimming, the text is cut to the rightmost width characters: "1234567" at width 5
        // keeps "34567".
        QTest::newRow("cut on the left") << "1234567" << 5 << "34567";
        QTest::newRow("exact") << "12345" << 5 << "12345";
        QTest::newRow("empty") << "" << 3 << "000";
        QTest::newRow("width 0") << "12" << 0 << "";
    }
    void completarZeros()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(CompletarZeros(text, width), expected);
    }

    void extrairCampo_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("field");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QString>("expected");
        // Fields count from 1 and are split only at the given delimiter.
        QTest::newRow("middle") << "a;b;c" << 2 << QChar(u';') << "b";
        QTest::newRow("trimmed, blanks do not split") << "a;  b c  ;d" << 2 << QChar(u';') << "b c";
        // Quotes get no special handling, so a delimiter inside quotes still splits the line.
        QTest::newRow("quotes are ordinary") << "\"x;y\";z" << 1 << QChar(u';') << "\"x";
        QTest::newRow("empty piece") << "a;;c" << 2 << QChar(u';') << "";
        // A trailing delimiter opens one more, empty field, so "a;b;" has three fields.
        QTest::newRow("after the last delimiter") << "a;b;" << 3 << QChar(u';') << "";
        QTest::newRow("other delimiter") << "1;2|3" << 1 << QChar(u'|') << "1;2";
        QTest::newRow("line without delimiter") << " abc " << 1 << QChar(u';') << "abc";
    }
    void extrairCampo()
    {
        QFETCH(QString, line);
        QFETCH(int, field);
        QFETCH(QChar, delimiter);
        QFETCH(QString, expected);
        QCOMPARE(ExtrairCampo(line, field, delimiter), expected);
    }

    void extrairCampoBeyondTheLastRaises_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("field");
        QTest::newRow("past the last") << "a;b" << 3;
        QTest::newRow("empty line, second piece") << "" << 2;
        // Asking for field 0, or for a field past the last one, raises Erro instead of returning
        // an empty string; an empty line has no second field.
        QTest::newRow("field 0") << "a;b" << 0;
    }
    void extrairCampoBeyondTheLastRaises()
    {
        QFETCH(QString, line);
        QFETCH(int, field);
        QVERIFY_THROWS_EXCEPTION(Erro, ExtrairCampo(line, field, u';'));
    }

    // --- tax numbers ---

    void validar_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("CPF valid") << "52998224725" << true;
        QTest::newRow("CPF wrong last digit") << "52998224724" << false;
        QTest::newRow("CPF wrong first check digit") << "52998224735" << false;
        // Worked example: the first nine digits 704999622 weighted 10 down to 2 sum to 298, and
        // 298 mod 11 is 1, which gives check digit 0.
        QTest::newRow("CPF first digit from remainder 1") << "70499962206" << true;
        // Here the weighted sum is 297 and 297 mod 11 is 0, which also gives check digit 0.
        QTest::newRow("CPF first digit from remainder 0") << "82883607508" << true;
        // Numbers made of one repeated digit are accepted when they satisfy the check digits.
        QTest::newRow("CPF repeated digits fit") << "11111111111" << true;
        QTest::newRow("CPF zeros fit") << "00000000000" << true;
        QTest::newRow("CPF too short") << "5299822472" << false;
        QTest::newRow("CNPJ valid") << "11222333000181" << true;
        QTest::newRow("CNPJ wrong last digit") << "11222333000182" << false;
        QTest::newRow("CNPJ first digit from remainder 0") << "59557267837400" << true;
        QTest::newRow("CNPJ second digit from remainder 0") << "81847859694630" << true;
        // For fourteen ones the weights 5,4,3,2,9,8,7,6,5,4,3,2 sum to 58, and 58 mod 11 is 3, so
        // the first check digit would be 8, not 1.
        QTest::newRow("CNPJ repeated digits that do not fit") << "11111111111111" << false;
        QTest::newRow("CNPJ zeros fit") << "00000000000000" << true;
    }
    void validar()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        // Rows reach ValidarCPF only when their name starts with "CPF"; any other row goes to
        // ValidarCNPJ.
        const bool cpf = QString::fromLatin1(QTest::currentDataTag()).startsWith(u"CPF");
        QCOMPARE(cpf ? ValidarCPF(number) : ValidarCNPJ(number), valid);
    }

    void validarRaisesOnNonDigit_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("CPF letter") << "5299822472a";
        QTest::newRow("CPF punctuation") << "529.982.247-25";
        QTest::newRow("CNPJ letter") << "11222333O00181";
        QTest::newRow("CNPJ blank") << "11222333000 81";
    }
    void validarRaisesOnNonDigit()
    {
        QFETCH(QString, number);
        const bool cpf = QString::fromLatin1(QTest::currentDataTag()).startsWith(u"CPF");
        try {
            // The result is discarded; QFAIL is reached only when no Erro was thrown.
            static_cast<void>(cpf ? ValidarCPF(number) : ValidarCNPJ(number));
            QFAIL("no conversion error");
        } catch (const Erro &e) {
            // The message must name the conversion failure, so an Erro raised for another reason
            // does not pass.
            QVERIFY2(e.message().contains(u"não é um número válido"), qPrintable(e.message()));
        }
    }

    void digitos()
    {
        // Worked example: 529982247 weighted 10 down to 2 sums to 295, and 295 mod 11 is 9, so the
        // first check digit is 11 - 9 = 2; weighting 5299822472 from 11 down gives 347, remainder
        // 6, so the second is 5.
        QCOMPARE(DigitosCPF(QStringLiteral("529982247")), QStringLiteral("52998224725"));
        QCOMPARE(DigitosCPF(QStringLiteral("828836075")), QStringLiteral("82883607508"));
        QCOMPARE(DigitosCNPJ(QStringLiteral("112223330001")), QStringLiteral("11222333000181"));
        QCOMPARE(DigitosCNPJ(QStringLiteral("818478596946")), QStringLiteral("81847859694630"));
        // Eight digits, one too few, and a letter among the CNPJ digits both raise Erro.
        QVERIFY_THROWS_EXCEPTION(Erro, DigitosCPF(QStringLiteral("12345678")));
        QVERIFY_THROWS_EXCEPTION(Erro, DigitosCNPJ(QStringLiteral("11222333000x")));
    }

    // --- files ---

    void carregarArquivoTexto_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF, CR and LF") << bytes("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
        // LF followed by CR is read as two breaks, unlike CR followed by LF, so an empty line lies
        // between a and b.
        QTest::newRow("LF CR is two breaks") << bytes("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty lines kept, last break adds none") << bytes("\n\r\n\rx\n") << QStringList{"", "", "", "x"};
        // Zero bytes are removed before lines are split, so "\r\0\n" becomes one CR LF break, and
        // the final break adds no empty line.
        QTest::newRow("zero bytes dropped") << bytes("a\0b\0\0\r\0\n\0") << QStringList{"ab"};
        QTest::newRow("bytes 128 to 255 keep their codes")
            << bytes("\x80\xe7\xff\r\n\xa0z") << QStringList{QStringLiteral("\u0080\u00e7\u00ff"), QStringLiteral("\u00a0z")};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void carregarArquivoTexto()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("distrib.txt"));
        gravarArquivo(path, content);
        // The leftover entry must not survive, so the routine replaces the list instead of
        // appending to it.
        QStringList loaded{QStringLiteral("left over")};
        CarregarArquivoTexto(path, loaded);
        QCOMPARE(loaded, lines);
    }

    void carregarArquivoTextoRaises()
    {
        QTemporaryDir dir;
        QStringList lines;
        QVERIFY_THROWS_EXCEPTION(Erro, CarregarArquivoTexto(dir.filePath(QStringLiteral("none.txt")), lines));
        // A directory path raises Erro just as a missing file does.
        QVERIFY_THROWS_EXCEPTION(Erro, CarregarArquivoTexto(dir.path(), lines));
    }

    void pastaMeusDocumentos_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // The home is one '/' plus 249 letters, 250 characters; adding "/Documents" gives exactly
        // 260.
        const QString home250 = u'/' + QString(249, u'h');
        QTest::newRow("home") << "/home/banca"
                              << "/home/banca/Documents";
        QTest::newRow("trailing separator") << "/home/banca/"
                                            << "/home/banca/Documents";
        QTest::newRow("260 characters") << home250 << home250 + "/Documents";
        // One more letter makes the full path 261 characters, so an empty string is returned
        // instead of the path.
        QTest::newRow("261 characters") << home250 + u'h' << "";
    }
    void pastaMeusDocumentos()
    {
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // An empty XDG config folder has no user-dirs.dirs file, so the documents folder is
        // derived from HOME alone.
        QTemporaryDir noUserDirs; // no user-dirs.dirs: the folder follows HOME
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", noUserDirs.path().toUtf8());
        const QString folder = PastaMeusDocumentos();
        // The environment is restored before the comparison, since a failing QCOMPARE leaves the
        // function at once.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(folder, expected);
    }

    void versaoArquivo()
    {
        const QString program = QCoreApplication::applicationFilePath();
        const QString version = VersaoArquivo(program);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
                 qPrintable(version));
        // VELTO_VERSION must come from the build; the running test binary has to carry the same
        // version.
        QCOMPARE(version, QStringLiteral(VELTO_VERSION));

        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("velto"));
        QVERIFY(QFile::link(program, link));
        // A symbolic link yields the version of the file it points to.
        QCOMPARE(VersaoArquivo(link), version);

        const QString other = dir.filePath(QStringLiteral("other.exe"));
        gravarArquivo(other, "MZ");
        // A two-byte "MZ" file, a missing file and an empty path all give an empty string instead
        // of raising.
        QCOMPARE(VersaoArquivo(other), QString());
        QCOMPARE(VersaoArquivo(dir.filePath(QStringLiteral("missing.exe"))), QString());
        QCOMPARE(VersaoArquivo(QString()), QString());
    }

    // --- map pages ---

    void urlMapa_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("q");
        QTest::newRow("address") << QStringList{"Rua Augusta", "1500", "São Paulo", "SP", "01305-100"}
                                 << "Rua Augusta 1500 São Paulo SP 01305-100";
        QTest::newRow("characters of a URL stay in q")
            << QStringList{"Rua A & B #3", "1+1", "x=y?z", "100%", "/"} << "Rua A & B #3 1+1 x=y?z 100% /";
        // Five empty parts joined by single blanks leave four blanks in q.
        QTest::newRow("empty parts") << QStringList{"", "", "", "", ""} << "    ";
    }
    void urlMapa()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, q);
        const QUrl url = UrlMapa(QStringLiteral("https://mapas.example/"), parts);
        QVERIFY(url.isValid());
        QVERIFY2(
            url.toString(QUrl::FullyEncoded).startsWith(u"https://mapas.example/maps?f=q&source=s_q&hl=pt-BR&geocode=&q="),
            qPrintable(url.toString()));
        // A '#' in a part must be encoded, or it would start a fragment and cut q short.
        QVERIFY(!url.hasFragment());
        using Item = QPair<QString, QString>;
        const QList<Item> expected{{"f", "q"}, {"source", "s_q"}, {"hl", "pt-BR"}, {"geocode", ""}, {"q", q}};
        // Items come in a fixed order and, once decoded, q is the parts joined by single blanks.
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    }

    void mostrarRota()
    {
        MostrarRota(QStringLiteral("Rua A"), QStringLiteral("1"), QStringLiteral("Campinas"), QStringLiteral("SP"),
                    QStringLiteral("13010-000"), QStringLiteral("Av. B & C"), QStringLiteral("2"), QStringLiteral("Santos"),
                    QStringLiteral("SP"), QStringLiteral("11010-000"));
        MostrarRota({}, {}, {}, {}, {}, {}, {}, {}, {}, {});
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(QUrlQuery(m_opened.at(0)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" from: Rua A 1 Campinas SP 13010-000 to: Av. B & C 2 Santos SP 11010-000"));
        QCOMPARE(QUrlQuery(m_opened.at(1)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" from:      to:     "));
    }

    void mostrarMapaHost_data()
    {
        QTest::addColumn<QString>("setting"); // null: no setting
        QTest::addColumn<QString>("prefix");
        QTest::newRow("default") << QString() << "https://www.google.com/maps?f=q&";
        QTest::newRow("own host") << "http://127.0.0.1:8080/"
                                  << "http://127.0.0.1:8080/maps?f=q&";
        // A javascript address is not used as the map host; the default host is used instead.
        QTest::newRow("not a web address") << "javascript:alert(1)"
                                           << "https://www.google.com/maps?f=q&";
        // A file address is rejected as well, so only the http host in the row above replaces the
        // default.
        QTest::newRow("other scheme") << "file:///etc"
                                      << "https://www.google.com/maps?f=q&";
    }
    void mostrarMapaHost()
    {
        QFETCH(QString, setting);
        QFETCH(QString, prefix);
        {
            QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
            if (setting.isNull()) {
                settings.remove(QStringLiteral("Servicos/Mapa"));
            } else {
                settings.setValue(QStringLiteral("Servicos/Mapa"), setting);
            }
        }
        MostrarMapa(QStringLiteral("Rua X"), QStringLiteral("9"), QStringLiteral("Recife"), QStringLiteral("PE"),
                    QStringLiteral("50000-000"));
        // Each call to MostrarMapa is expected to open exactly one URL.
        QCOMPARE(m_opened.size(), 1);
        const QString url = m_opened.first().toString(QUrl::FullyEncoded);
        QVERIFY2(url.startsWith(prefix), qPrintable(url));
        QCOMPARE(QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("Rua X 9 Recife PE 50000-000"));
    }

    // --- web ---

    void consultarJson_data()
    {
        QTest::addColumn<QString>("target"); // a path of the test server, or a whole URL
        QTest::addColumn<QString>("expected");
        QTest::newRow("object re-indented") << "/cep" << CepIndentado;
        QTest::newRow("array re-indented") << "/lista"
                                           << "[\n    1,\n    {\n        \"a\": true\n    }\n]\n";
        QTest::newRow("charset of the answer") << "/latin1" << QStringLiteral("{\n    \"l\": \"Praça\"\n}\n");
        QTest::newRow("redirect followed") << "/antigo" << CepIndentado;
        QTest::newRow("endless redirects") << "/ciclo"
                                           << "";
        // The 404 body is valid JSON, yet the result is still empty because of the status.
        QTest::newRow("404 with a JSON body") << "/404json"
                                              << "";
        QTest::newRow("no route") << "/nada"
                                  << "";
        QTest::newRow("HTML") << "/html"
                              << "";
        // A JSON document that is neither an object nor an array, such as 42, counts as a failure.
        QTest::newRow("bare number") << "/escalar"
                                     << "";
        QTest::newRow("empty body") << "/vazio"
                                    << "";
        QTest::newRow("broken JSON") << "/quebrado"
                                     << "";
        // Only web addresses are fetched; a local file URL gives an empty result.
        QTest::newRow("file address") << QUrl::fromLocalFile(m_config.path()).toString() << "";
        QTest::newRow("not an address") << "cep 01001000"
                                        << "";
    }
    void consultarJson()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // Every failure case returns an empty string instead of raising.
        QCOMPARE(ConsultarJson(urlOf(target)), expected);
    }

    void consultarJsonGivesUpInTime()
    {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ConsultarJson(QStringLiteral("http://127.0.0.1:%1/cep").arg(portaFechada())), QString());
        // A refused connection must be given up at once, well under the web time limit.
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));

        clock.restart();
        QCOMPARE(ConsultarJson(m_server->url(QStringLiteral("/mudo"))), QString());
        const qint64 waited = clock.elapsed();
        // The silent route never answers, so the call ends only at the 800 ms total limit; the
        // lower bound shows it waited that long, and the upper bound leaves room for a slow
        // machine.
        QVERIFY2(waited >= 700 && waited < 3000, qPrintable(QString::number(waited))); // total limit 800 ms
    }

    void baixarArquivo()
    {
        QByteArray image;
        for (int i = 0; i < 200 * 1024; ++i) {
            // The values run 0 to 250 over 200 KiB, so any lost, doubled or reordered chunk
            // changes the content.
            image.append(char(i % 251)); // every byte value, over many writes
        }
        m_server->route("/capa.jpg", HttpServer::Reply::ok(image, "image/jpeg"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capa.jpg"));
        gravarArquivo(path, "old picture");

        // The old content must be replaced entirely by the download.
        QVERIFY(BaixarArquivo(m_server->url(QStringLiteral("/capa.jpg")), path));
        QCOMPARE(lerArquivo(path), image);
        // Only the target file may remain in the folder; any temporary file used during the
        // download must be gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"capa.jpg"});
    }

    void baixarArquivoFailureKeepsFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("existing");
        QTest::newRow("404") << "/nada" << true;
        QTest::newRow("404, no file before") << "/nada" << false;
        QTest::newRow("cut short") << "/cortado" << true;
        QTest::newRow("cut short, no file before") << "/cortado" << false;
        QTest::newRow("never answers") << "/mudo" << true;
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/x").arg(portaFechada()) << true;
        QTest::newRow("file address") << QUrl::fromLocalFile(m_config.path()).toString() << true;
    }
    void baixarArquivoFailureKeepsFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capa.jpg"));
        if (existing) {
            gravarArquivo(path, "old picture");
        }
        // Every failure, whether status, cut-short body, silence, refused connection or file
        // address, must return false.
        QVERIFY(!BaixarArquivo(urlOf(target), path));
        // A failed download must not create the target, must leave an existing one in place, and
        // must leave no other file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), existing ? QStringList{"capa.jpg"} : QStringList{});
        if (existing) {
            // The earlier content has to survive byte for byte.
            QCOMPARE(lerArquivo(path), QByteArray("old picture"));
        }
    }

    void baixarArquivoNeedsTheFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("falta/capa.jpg"));
        // The answer arrives, but the missing parent folder makes the download fail.
        QVERIFY(!BaixarArquivo(m_server->url(QStringLiteral("/cep")), path));
        // BaixarArquivo does not create missing folders.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("falta"))));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstProc)
#include "tst_proc.moc"
