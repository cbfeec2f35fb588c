/*
 * Exercises the main window TfPrincipal against a test database that initTestCase creates, adding
 * two server users with broad grants of which only one gets a PERMISSAO row, so tests can log in
 * as each and compare enabled actions and refused writes. Settings go to a temporary folder and
 * opened URLs to m_abertas, and init clears these and the scripted answers before every test.
 * Registration windows over the shared cdsAssunto and cdsAutor hold pending inserts that the close
 * tests answer through m_respostas. The remaining tests read what the window shows or stores for
 * fonts, the roll printer, the toolbar, about, site and help.
 */
#include "Janela.h"
#include "TestDb.h"

#include "admin/Permissao.h"
#include "app/Ajuda.h"
#include "app/ConfigurarPermissao.h"
#include "app/Principal.h"
#include "app/Programa.h"
#include "data/ModuloDados.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "base/Ui.h"
#include "db/DbError.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "db/Services.h"
#include "forms/Cadastro.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// The restricted login: it has a PERMISSAO row built by permiteRestrito, so its menu follows that
// string.
const QString kRestrito = QStringLiteral("TST_PRINCIPAL_R");
// The free login: it has no PERMISSAO row at all, and the data rows expect every action to stay
// enabled for it.
const QString kLivre = QStringLiteral("TST_PRINCIPAL_L");
// The one password both test users are created with in initTestCase and log in with through
// entrar.
const QString kSenha = QStringLiteral("senha1");

// A registration window over the subjects named as the subject window, so
// its insert, update and delete carry that window's keys.
class TfAssuntoTeste : public TfCadastro
{
public:
    // Passes the data module's cdsAssunto as the record set, so this window's pending changes live
    // in a dataset of the module it is given; the closing test counts them through m_dm.
    explicit TfAssuntoTeste(TdmA &dm, QWidget *parent = nullptr)
        : TfCadastro(dm, QStringLiteral("fAssunto"), *dm.cdsAssunto, parent)
    {
        // The condition 1 = 2 is never true, so this query yields the table's columns and no rows,
        // while SelectTodos reads every row.
        SelectNenhum = QStringLiteral("SELECT * FROM ASSUNTO WHERE 1 = 2");
        SelectTodos = QStringLiteral("SELECT * FROM ASSUNTO ");
    }
};

// A registration window over the authors, a second window with its own
// pending changes.
class TfAutorTeste : public TfCadastro
{
public:
    // Same shape as TfAssuntoTeste but over cdsAutor, so closing the program faces two windows
    // with separate pending inserts.
    explicit TfAutorTeste(TdmA &dm, QWidget *parent = nullptr)
        : TfCadastro(dm, QStringLiteral("fAutor"), *dm.cdsAutor, parent)
    {
        // No rows, only the columns, as for the subjects.
        SelectNenhum = QStringLiteral("SELECT * FROM AUTOR WHERE 1 = 2");
        SelectTodos = QStringLiteral("SELECT * FROM AUTOR ");
    }
};

// PERMITE of the restricted user: everything denied but the customers and
// the subject window with its "Alterar".
QString permiteRestrito()
{
    // One character per tag, position tag - 1: tag 510 is p[509], 652 is p[651]. A tag above 1000
    // has no position, and tag 0 would be p[-1], which the data row "tag 0 never withheld" expects
    // to leave its action enabled.
    QString p(1000, u'N');
    for (int tag : {510, 650, 652}) {
        p[tag - 1] = u'S';
    }
    return p;
}

} // namespace

// testdb::Banco supplies m_dm (the SYSDBA module), m_params and m_respostas; m_respostas records
// each prompt as "Title|text" in vistas and answers from planejadas and digitar.
class TstPrincipal : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Filled by the opener set in initTestCase instead of a browser, so tests can check what would
    // have opened, or that nothing did.
    QList<QUrl> m_abertas;

    // The same organization and application names each time, so with the path set in initTestCase
    // every call reaches the temporary store that init clears.
    QSettings settings() { return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")); }

    // Deleting a user the server does not have throws DbError; it is swallowed so a missing user
    // is no error, whether setup starts on a fresh server or cleanup follows a failed setup.
    static void apagarUsuario(db::Services &s, const QString &nome)
    {
        try {
            s.deleteUser(nome);
        } catch (const db::DbError &) {
        }
    }

    // A data module logged in as `usuario` (SYSDBA: the shared one).
    std::unique_ptr<TdmA> entrar(const QString &usuario)
    {
        // A module of its own, separate from the SYSDBA m_dm, so permissions and grants are those
        // of the given user.
        auto dm = std::make_unique<TdmA>();
        testdb::LoginFixo login;
        // LoginFixo answers the log-in with these values: the test server, the test database, the
        // user and kSenha.
        login.valores = {testdb::server(), m_params.database, usuario, kSenha};
        // No ini path is given. On failure the reasons stay in m_respostas.vistas, which
        // permissionsOfTheLoggedInUser prints when it gets nullptr.
        if (!dm->DataModuleCreate(login, m_respostas, QString())) {
            return nullptr;
        }
        return dm;
    }

    // Registers a dummy window for every action of the table that opens one,
    // so that only permissions can leave them disabled.
    static void registrarTodas(TfPrincipal &p, int *criadas = nullptr)
    {
        // Five actions get a factory, so a disabled one among them can only be a permission;
        // aAutor is not among them and is registered by the closing test itself.
        for (const char *nome : {"aConfigurarSistema", "aPermissao", "aNota", "aCliente", "aAssunto"}) {
            p.registrarJanela(
                QString::fromLatin1(nome),
                [criadas](TfPrincipal &pai) -> TfBase * {
                    if (criadas) {
                        ++*criadas;
                    }
                    // Every action gets a plain TfBase under one form name, parented to the main
                    // window.
                    return new TfBase(pai.dm(), QStringLiteral("fJanelaTeste"), &pai);
                },
                false);
        }
    }

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, away from the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        // Native settings of user scope now live under the temporary directory, which settings()
        // and init rely on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // Opening a URL only records it and reports success, for the site and help tests.
        ui::setUrlOpener([this](const QUrl &url) {
            m_abertas << url;
            return true;
        });
        QVERIFY(criarBanco(QStringLiteral("tst_principal")));

        // Server users are managed through the services connection as SYSDBA, apart from the
        // database connection of m_dm.
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        db::Connection &c = m_dm.Conexao();
        for (const QString &u : {kRestrito, kLivre}) {
            apagarUsuario(s, u);
            // Deleted first, so a user left by an earlier run does not make addUser fail.
            s.addUser({u, {}, {}, {}, false}, kSenha);
            // Each login also gets a VENDEDOR row named after it, with today's dates and zero
            // commission.
            c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                     "COMISSAO) VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                      {{"NOME", u}});
            // User tables only: a system flag of 0 or null excludes the RDB$ tables. Names are
            // trimmed because Firebird pads these CHAR columns.
            const auto tabelas = c.query(
                QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            for (const auto &t : tabelas.rows) {
                // GRANT takes no parameters, so the table and user names are spliced into the
                // text.
                c.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t[0].toString(), u));
            }
            const auto sequencias = c.query(
                QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            for (const auto &g : sequencias.rows) {
                // Usage on every user generator, so inserts that draw their keys from sequences do
                // not fail on rights.
                c.execute(QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO %2").arg(g[0].toString(), u));
            }
            // The server would take the subject: only the program may refuse it.
            c.execute(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON ASSUNTO TO %1").arg(u));
        }
        // Only kRestrito gets a row; kLivre relies on having none.
        c.execute(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:U, :P)"),
                  {{"U", kRestrito}, {"P", permiteRestrito()}});
        // Committed so the users' own connections, opened later by entrar, see the rows and
        // grants.
        c.commit();
    }

    void cleanupTestCase()
    {
        // These datasets of m_dm may be left open by the tests; they are closed before apagarBanco
        // drops the database.
        m_dm.cdsAssunto->close();
        m_dm.cdsAutor->close();
        apagarBanco();
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        // Firebird users live on the server, not in the database file, so dropping the database
        // leaves them; they are removed here.
        apagarUsuario(s, kRestrito);
        apagarUsuario(s, kLivre);
    }

    void init()
    {
        // Each test starts with empty settings, no prompts seen, no typed answer (so an input
        // prompt counts as cancelled) and no URL opened.
        settings().clear();
        m_respostas.vistas.clear();
        m_respostas.digitar.reset();
        m_abertas.clear();
    }

    void captionNamesShopServerDatabaseAndUser()
    {
        // The caption takes the shop name from config and joins its parts with two spaces.
        m_dm.config.NomeBanca = QStringLiteral("Banca Central");
        TfPrincipal p(m_dm);
        QCOMPARE(p.windowTitle(),
                 QStringLiteral("Velto  Banca Central  %1  %2  SYSDBA").arg(testdb::server(), m_params.database));
        p.show();
        // Once shown, the window sits at the top-left corner.
        QCOMPARE(p.pos(), QPoint(0, 0));
    }

    void permissionsOfTheLoggedInUser_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("habilitada");
        // kRestrito has "N" at every tag but 510, 650 and 652, so 110, 100, 190 and 480 are off
        // whatever their kind of item.
        QTest::newRow("denied 110") << kRestrito << "aConfigurarSistema" << false;
        QTest::newRow("denied top-level menu 100") << kRestrito << "aArquivo" << false;
        QTest::newRow("denied 190 Sair") << kRestrito << "aSair" << false;
        QTest::newRow("denied check item 480") << kRestrito << "aRelatorioLinhaSeparadora" << false;
        QTest::newRow("permitted 510") << kRestrito << "aCliente" << true;
        QTest::newRow("tag 0 never withheld") << kRestrito << "aPermissao" << true;
        QTest::newRow("no row: 110") << kLivre << "aConfigurarSistema" << true;
        QTest::newRow("no row: 190") << kLivre << "aSair" << true;
        // SYSDBA has everything enabled, even the top-level menu.
        QTest::newRow("SYSDBA: 110") << "SYSDBA"
                                     << "aConfigurarSistema" << true;
        QTest::newRow("SYSDBA: 100") << "SYSDBA"
                                     << "aArquivo" << true;
    }

    void permissionsOfTheLoggedInUser()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, acao);
        QFETCH(bool, habilitada);
        std::unique_ptr<TdmA> proprio;
        TdmA *dm = &m_dm;
        // SYSDBA uses the shared m_dm; any other user logs in through entrar with its own module.
        if (usuario != QLatin1String("SYSDBA")) {
            proprio = entrar(usuario);
            QVERIFY2(proprio, qPrintable(m_respostas.vistas.join(u'\n')));
            dm = proprio.get();
        }
        int criadas = 0;
        TfPrincipal p(*dm);
        // Every factory is registered before show, so a disabled action cannot be one that merely
        // lacks a window.
        registrarTodas(p, &criadas);
        p.show();
        QAction *a = p.acao(acao);
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), habilitada);
        if (!habilitada) {
            // Stays off whatever enables it later, and running it does nothing.
            a->setEnabled(true);
            QVERIFY(!a->isEnabled());
            p.registrarJanela(
                acao,
                [&criadas](TfPrincipal &pai) -> TfBase * {
                    ++criadas;
                    return new TfBase(pai.dm(), QStringLiteral("fJanelaTeste"), &pai);
                },
                false);
            QVERIFY(!a->isEnabled());
            a->trigger();
            QCOMPARE(criadas, 0);
        }
    }

    void registrationWindowRefusesWhatIsDenied_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("permitido");
        // The restricted user has no "S" for insert on the subject window; the free user has no
        // row to deny anything.
        QTest::newRow("restricted") << kRestrito << false;
        QTest::newRow("without PERMISSAO row") << kLivre << true;
    }

    void registrationWindowRefusesWhatIsDenied()
    {
        QFETCH(QString, usuario);
        QFETCH(bool, permitido);
        const QString nome = QStringLiteral("Assunto de %1").arg(usuario);
        auto dm = entrar(usuario);
        QVERIFY(dm);
        {
            TfAssuntoTeste w(*dm);
            w.show();
            // isHidden is true only for a widget hidden explicitly, so this tells the window
            // itself hid the buttons.
            QCOMPARE(w.bInserir->isHidden(), !permitido);
            QCOMPARE(w.bExcluir->isHidden(), !permitido);
            QCOMPARE(w.aInsert->isEnabled(), permitido);
            QVERIFY(w.aUpdate->isEnabled()); // "S" at 652
            // An insert sent anyway.
            RecordSet &rs = w.registros();
            // The insert is posted only to the dataset; the server sees it when aAplicarExecute
            // applies it, and refuses nothing since initTestCase granted INSERT on ASSUNTO.
            rs.append();
            rs.fieldByName(QStringLiteral("NOME")).setText(nome);
            rs.post();
            QCOMPARE(w.aAplicarExecute(), permitido);
            if (!permitido) {
                // After a refused apply the pending insert is cancelled so the window closes with
                // no changes.
                w.aCancelarExecute();
            }
            w.close();
        }
        dm->cdsAssunto->close();
        // Counted through the SYSDBA connection of m_dm: one row when the apply went through, none
        // when the program refused it.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = :N"), {{"N", nome}}).toInt(),
                 permitido ? 1 : 0);
    }

    void emptySettingsGiveTheDefaults()
    {
        // With settings cleared by init the font is Arial 9 and the three check items are off.
        TfPrincipal p(m_dm);
        QCOMPARE(p.dm().preferencias.FonteNome, QStringLiteral("Arial"));
        QCOMPARE(p.dm().preferencias.FonteTamanho, 9);
        for (const char *nome :
             {"aRelatorioConfigurarImpressao", "aRelatorioLinhaSeparadora", "aRelatorioRetornarJanelaAnterior"}) {
            QVERIFY2(!p.acao(QString::fromLatin1(nome))->isChecked(), nome);
        }
        // RetornarJanelaAnterior is read from m_dm; here p.dm() is that same module.
        QVERIFY(!p.dm().preferencias.ConfigurarImpressao && !p.dm().preferencias.LinhaSeparadora
                && !m_dm.preferencias.RetornarJanelaAnterior);
    }

    void checkItemsAreStoredOnEachToggle_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<int>("vezes");
        QTest::newRow("ConfigurarImpressao once") << "aRelatorioConfigurarImpressao"
                                                  << "ConfigurarImpressao" << 1;
        QTest::newRow("LinhaSeparadora twice") << "aRelatorioLinhaSeparadora"
                                               << "LinhaSeparadora" << 2;
        QTest::newRow("RetornarJanelaAnterior once") << "aRelatorioRetornarJanelaAnterior"
                                                     << "RetornarJanelaAnterior" << 1;
    }

    void checkItemsAreStoredOnEachToggle()
    {
        QFETCH(QString, acao);
        QFETCH(QString, chave);
        QFETCH(int, vezes);
        // An odd number of triggers leaves the item on: once gives true, twice gives false.
        const bool esperado = vezes % 2 == 1;
        // Picks the preference field that matches the settings key of this data row.
        auto flag = [&](const TfPrincipal &p) {
            return chave == QLatin1String("ConfigurarImpressao") ? p.dm().preferencias.ConfigurarImpressao
                   : chave == QLatin1String("LinhaSeparadora")   ? p.dm().preferencias.LinhaSeparadora
                                                                 : m_dm.preferencias.RetornarJanelaAnterior;
        };
        {
            // The first window lives only in this block, so the second reads the state back after
            // the first is destroyed.
            TfPrincipal p(m_dm);
            p.show();
            for (int i = 0; i < vezes; ++i) {
                p.acao(acao)->trigger();
            }
            QCOMPARE(p.acao(acao)->isChecked(), esperado);
            QCOMPARE(flag(p), esperado);
            QVERIFY(settings().contains(chave));
            // Checked while p still lives, so the value is written at each toggle, not on closing.
            QCOMPARE(settings().value(chave).toBool(), esperado);
        }
        TfPrincipal outra(m_dm);
        outra.show();
        QCOMPARE(outra.acao(acao)->isChecked(), esperado);
        QCOMPARE(flag(outra), esperado);
        // m_dm outlives this test and init clears only settings, so this field is put back to off
        // by hand for later tests.
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }

    void reportFontIsStoredOnOkOnly()
    {
        TfPrincipal p(m_dm);
        QString vista;
        // The stub sees the current font and returns false as a cancel, so nothing is written to
        // settings.
        p.escolherFonte = [&vista](QFont &f, QWidget *) {
            vista = f.family() + u' ' + QString::number(f.pointSize());
            return false;
        };
        p.aFonteExecute();
        QCOMPARE(vista, QStringLiteral("Arial 9"));
        QVERIFY(!settings().contains(QStringLiteral("Fonte/Nome")));

        // Returning true with a changed font stores its family and size, which a new window then
        // loads.
        p.escolherFonte = [](QFont &f, QWidget *) {
            f = QFont(QStringLiteral("DejaVu Sans"), 12);
            return true;
        };
        p.aFonteExecute();
        QCOMPARE(settings().value(QStringLiteral("Fonte/Nome")).toString(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(settings().value(QStringLiteral("Fonte/Tamanho")).toInt(), 12);
        TfPrincipal outra(m_dm);
        QCOMPARE(outra.dm().preferencias.FonteNome, QStringLiteral("DejaVu Sans"));
        QCOMPARE(outra.dm().preferencias.FonteTamanho, 12);
    }

    void rollPrinterDestination()
    {
        const QString chave = QStringLiteral("Impressora/Bobina");
        settings().setValue(chave, QStringLiteral("LPT2"));
        TfPrincipal p(m_dm);
        // No typed answer means the input prompt counts as cancelled, and the old value LPT2
        // stays.
        m_respostas.digitar.reset(); // cancel keeps the old value
        p.aConfigurarImpressaoBobinaExecute();
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Configurar Impressão Bobina|LPT2")});
        // Every example is a destination this computer takes.
        const QStringList linhas = m_respostas.rotuloVisto.split(u'\n');
        QVERIFY(linhas.first().size() > QStringLiteral("Configurar Impressão Bobina").size());
        QCOMPARE(linhas.last(), QStringLiteral("Impressora Bobina: "));
        const QStringList exemplos = linhas.mid(1, linhas.indexOf(QString()) - 1);
        QVERIFY(exemplos.size() >= 5);
        for (const QString &e : exemplos) {
            // The destination is the text before the first three spaces; what follows explains it.
            const QString destino = e.section(QStringLiteral("   "), 0, 0);
            try {
                // ResolverDestinoBobina throws Erro for a destination it cannot take; any throw
                // fails the test with the destination and message.
                ResolverDestinoBobina(destino);
            } catch (const Erro &erro) {
                QFAIL(qPrintable(destino + QStringLiteral(": ") + erro.message()));
            }
        }
        QCOMPARE(settings().value(chave).toString(), QStringLiteral("LPT2"));

        // An empty string, unlike reset, is OK with an empty text: the key is kept, holding
        // nothing.
        m_respostas.digitar = QString(); // OK with an empty text stores it
        p.aConfigurarImpressaoBobinaExecute();
        QVERIFY(settings().contains(chave));
        QCOMPARE(settings().value(chave).toString(), QString());

        // Backslashes are doubled in C++ source; the stored text has two at the start and one
        // between parts.
        m_respostas.digitar = QStringLiteral("\\\\Micro1\\Epson");
        p.aConfigurarImpressaoBobinaExecute();
        QCOMPARE(settings().value(chave).toString(), QStringLiteral("\\\\Micro1\\Epson"));
    }

    void modelessWindowIsASingleInstance()
    {
        int criadas = 0;
        TfPrincipal p(m_dm);
        registrarTodas(p, &criadas);
        p.show();
        p.acao(QStringLiteral("aCliente"))->trigger();
        TfBase *primeira = p.janela(QStringLiteral("aCliente"));
        QVERIFY(primeira && primeira->isVisible());
        // A second trigger must restore the minimized window instead of building another.
        primeira->showMinimized();
        p.acao(QStringLiteral("aCliente"))->trigger();
        QCOMPARE(criadas, 1);
        QCOMPARE(p.janela(QStringLiteral("aCliente")), primeira);
        QVERIFY(!(primeira->windowState() & Qt::WindowMinimized));
        QVERIFY(primeira->isVisible());

        // Closed, it frees itself; the next use creates another.
        QPointer<TfBase> fechada(primeira);
        QVERIFY(primeira->close());
        // QTRY_VERIFY keeps processing events until the pointer clears, which allows a deletion
        // that is deferred.
        QTRY_VERIFY(fechada.isNull());
        QVERIFY(!p.janela(QStringLiteral("aCliente")));
        p.acao(QStringLiteral("aCliente"))->trigger();
        QCOMPARE(criadas, 2);
        QVERIFY(p.janela(QStringLiteral("aCliente"))->isVisible());
    }

    // The keys of the action table work from every window; a window's own
    // key of the same name wins there; closing the main window asks each
    // window with pending changes first.
    void programKeysWorkFromEveryWindow()
    {
        TfPrincipal p(m_dm);
        registrarTodas(p);
        // The subject window gets an edit on its form and an action of its own on Ctrl+G, the key
        // the main window gives to "Grupo...".
        p.registrarJanela(
            QStringLiteral("aAssunto"),
            [](TfPrincipal &pai) -> TfBase * {
                auto *w = new TfAssuntoTeste(pai.dm(), &pai);
                auto *e = new QLineEdit(w->tsFormulario);
                e->setObjectName(QStringLiteral("eTeste"));
                auto *proprio = new QAction(w);
                proprio->setObjectName(QStringLiteral("aProprio"));
                proprio->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G)); // "Grupo..." in the main window
                w->addAction(proprio);
                return w;
            },
            false);
        int proprios = 0;
        int grupos = 0;
        // aGrupo runs this lambda instead of a window, counting how often the main window's Ctrl+G
        // fires.
        p.registrarAcao(QStringLiteral("aGrupo"), [&](TfPrincipal &) { ++grupos; });
        QVERIFY(testdb::ativar(p));
        auto *assunto = qobject_cast<TfCadastro *>(p.abrirJanela(QStringLiteral("aAssunto")));
        QVERIFY(assunto);
        QVERIFY(testdb::ativar(*assunto));
        connect(assunto->findChild<QAction *>(QStringLiteral("aProprio")), &QAction::triggered, this, [&] { ++proprios; });
        auto *edit = assunto->findChild<QLineEdit *>(QStringLiteral("eTeste"));
        edit->setFocus();
        // F3 is a key of the action table; pressed in the subject window it still opens the
        // customers window.
        QTest::keyClick(edit, Qt::Key_F3); // "Cliente..."
        QVERIFY(p.janela(QStringLiteral("aCliente")));
        // Opening the customers window took activation, so the subject window is activated again
        // before Ctrl+G.
        QVERIFY(testdb::ativar(*assunto));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_G, Qt::ControlModifier);
        // The window's own action took Ctrl+G and the main window's did not.
        QCOMPARE(proprios, 1);
        QCOMPARE(grupos, 0);

        RecordSet &rs = assunto->registros();
        rs.append();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Pendente"));
        // Cancelar to "Aplicar?" refuses the close; both windows stay and the insert stays
        // pending.
        m_respostas.planejadas = {Prompt::Cancelar};
        QVERIFY(!p.close());
        QVERIFY(p.isVisible() && assunto->isVisible());
        QVERIFY(m_respostas.vistas.contains(QStringLiteral("Aplicar|Aplicar?")));
        // Não discards the pending insert and lets the program close.
        m_respostas.planejadas = {Prompt::Nao};
        QVERIFY(p.close());
    }

    // Closing the program asks every open window before it closes any: a
    // Cancelar in the last keeps all open with their changes as they were,
    // whatever the others answered; the next close asks each once.
    void closingAsksEveryWindowBeforeClosingAny()
    {
        TfPrincipal p(m_dm);
        registrarTodas(p);
        p.registrarJanela(
            QStringLiteral("aAssunto"), [](TfPrincipal &pai) -> TfBase * { return new TfAssuntoTeste(pai.dm(), &pai); },
            false);
        p.registrarJanela(
            QStringLiteral("aAutor"), [](TfPrincipal &pai) -> TfBase * { return new TfAutorTeste(pai.dm(), &pai); }, false);
        p.registrarJanela(
            QStringLiteral("aPermissao"), [](TfPrincipal &pai) -> TfBase * { return new TfPermissao(pai.dm(), &pai); },
            false);
        QVERIFY(testdb::ativar(p));
        // QPointer clears when a window is deleted, so the later checks can tell a deleted window
        // from one that is only hidden.
        QList<QPointer<TfCadastro>> janelas;
        for (const char *acao : {"aAssunto", "aAutor"}) {
            auto *w = qobject_cast<TfCadastro *>(p.abrirJanela(QString::fromLatin1(acao)));
            QVERIFY(w && testdb::ativar(*w));
            w->registros().append();
            w->registros().fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Pendente"));
            janelas << w;
        }
        QPointer<TfPermissao> permissao = qobject_cast<TfPermissao *>(p.abrirJanela(QStringLiteral("aPermissao")));
        QVERIFY(permissao && testdb::ativar(*permissao));
        QTreeWidgetItemIterator it(permissao->tvPermissao);
        // Skips items without a check box, so the toggle below is a permission and marks the
        // window changed.
        while (*it && !((*it)->flags() & Qt::ItemIsUserCheckable)) {
            ++it;
        }
        QVERIFY(*it);
        (*it)->setCheckState(0, (*it)->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        QVERIFY(permissao->alterado());
        // Each window asks its own question when asked first, acting on nothing.
        m_respostas.vistas.clear();
        m_respostas.planejadas = {Prompt::Cancelar};
        // perguntarFechar asks only this window; with Cancelar it returns false and neither closes
        // nor discards.
        QVERIFY(!permissao->perguntarFechar());
        QCOMPARE(m_respostas.vistas, QStringList{QStringLiteral("Aplicar|Aplicar?")});
        QVERIFY(permissao->isVisible() && permissao->alterado());

        // Three windows have changes, so three identical questions are expected.
        const QStringList perguntas(3, QStringLiteral("Aplicar|Aplicar?"));
        m_respostas.vistas.clear();
        // Answers go in order of asking: the first two windows get Não, the last Cancelar, and
        // then no window is closed or cleared.
        m_respostas.planejadas = {Prompt::Nao, Prompt::Nao, Prompt::Cancelar};
        QVERIFY(!p.close());
        QCOMPARE(m_respostas.vistas, perguntas);
        QVERIFY(p.isVisible());
        for (const QPointer<TfCadastro> &w : std::as_const(janelas)) {
            QVERIFY(w && w->isVisible());
            // Each pending insert is still in Insert state even though its window was answered
            // Não.
            QCOMPARE(w->registros().state(), DataState::Insert);
        }
        QVERIFY(permissao && permissao->isVisible() && permissao->alterado());

        m_respostas.vistas.clear();
        // With Não for all three the program closes, each window is asked once, and no change is
        // left in either dataset.
        m_respostas.planejadas = {Prompt::Nao, Prompt::Nao, Prompt::Nao};
        QVERIFY(p.close());
        QCOMPARE(m_respostas.vistas, perguntas);
        for (const QPointer<TfCadastro> &w : std::as_const(janelas)) {
            QTRY_VERIFY(w.isNull() || !w->isVisible());
        }
        QTRY_VERIFY(permissao.isNull() || !permissao->isVisible());
        QCOMPARE(m_dm.cdsAssunto->changeCount() + m_dm.cdsAutor->changeCount(), 0);
    }

    // The standard dialogs speak Portuguese.
    void qtDialogsAreInPortuguese()
    {
        // Installs Qt's own translations; the two lookups below then come back in Portuguese.
        QVERIFY(fmt::instalarTraducoesQt());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    }

    void actionWithoutWindowIsDisabled()
    {
        TfPrincipal p(m_dm);
        p.show();
        // aNota and aSuporte have no window registered here, so they start off; aSobre has a
        // handler of its own.
        QVERIFY(!p.acao(QStringLiteral("aNota"))->isEnabled());
        QVERIFY(!p.acao(QStringLiteral("aSuporte"))->isEnabled());
        QVERIFY(p.acao(QStringLiteral("aSobre"))->isEnabled());
        p.registrarJanela(
            QStringLiteral("aNota"),
            [](TfPrincipal &pai) -> TfBase * { return new TfBase(pai.dm(), QStringLiteral("fJanelaTeste"), &pai); }, false);
        // Registering a window for aNota is enough to enable it.
        QVERIFY(p.acao(QStringLiteral("aNota"))->isEnabled());
    }

    void toolBarAndIcons()
    {
        TfPrincipal p(m_dm);
        // Before show the toolbar and actions are off; showing the window enables them.
        QVERIFY(!p.tbPrincipal->isEnabled());
        QVERIFY(!p.acao(QStringLiteral("aCadastro"))->isEnabled());
        p.show();
        QVERIFY(p.tbPrincipal->isEnabled());
        QVERIFY(p.acao(QStringLiteral("aCadastro"))->isEnabled());
        int botoes = 0;
        int separadores = 0;
        for (QAction *a : p.tbPrincipal->actions()) {
            if (a->isSeparator()) {
                ++separadores;
            } else {
                ++botoes;
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            }
        }
        // 23 buttons, each with an icon, and 3 separators.
        QCOMPARE(botoes, 23);
        QCOMPARE(separadores, 3);
        QVERIFY(!p.windowIcon().isNull());
    }

    // "Extrato Edição..." picks the edition in the editions window: closed
    // with Esc, nothing is reported and nothing is said (not "Não selecionou
    // edição"); the list the editions window had is put back.
    void editionStatementPickerClosedWithEsc()
    {
        TfPrincipal p(m_dm);
        // registrarJanelas comes from the fixture and registers the program's windows, including
        // the editions window.
        registrarJanelas(p);
        bool visto = false;
        testdb::Vigia vigia([&visto](QWidget &j) {
            if (j.objectName() == u"fEdicao") {
                visto = true;
                // The editions picker is shown from inside trigger, so Esc is queued to run in its
                // own event loop; trigger returns only after it closes.
                QTimer::singleShot(0, &j, [&j] {
                    j.activateWindow();
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &j, Qt::Key_Escape);
                });
            }
        });
        m_respostas.vistas.clear();
        p.acao(QStringLiteral("aRelatorioExtratoEdicao"))->trigger();
        QVERIFY(visto);
        // Esc must close the picker with no prompt at all.
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'\n')));
    }

    void aboutShowsBothVersions()
    {
        TfPrincipal p(m_dm);
        p.aSobreExecute();
        QCOMPARE(m_respostas.vistas.size(), 1);
        // A prompt is recorded as title, a bar and the text; the text has exactly two lines.
        const QStringList partes = m_respostas.vistas.first().split(u'|');
        QCOMPARE(partes.first(), QStringLiteral("Sobre Velto"));
        const QStringList linhas = partes.last().split(u'\n');
        QCOMPARE(linhas.size(), 2);
        // The program version has four dotted numbers; the second line names the database version
        // of the session.
        QVERIFY2(QRegularExpression(QStringLiteral("^Versão Velto: \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(linhas[0]).hasMatch(),
                 qPrintable(linhas[0]));
        QCOMPARE(linhas[1], QStringLiteral("Versão Banco Dados: %1").arg(m_dm.sessao.VersaoBancoDados));
        QVERIFY(m_dm.sessao.VersaoBancoDados > 0);
    }

    void siteOpensTheConfiguredAddress()
    {
        TfPrincipal p(m_dm);
        // With no Site setting the first trigger opens a default http address with a host; the
        // second opens the configured one as it is.
        p.acao(QStringLiteral("aSite"))->trigger();
        settings().setValue(QStringLiteral("Site"), QStringLiteral("https://exemplo.invalid/velto"));
        p.acao(QStringLiteral("aSite"))->trigger();
        QCOMPARE(m_abertas.size(), 2);
        QVERIFY(m_abertas[0].scheme().startsWith(QLatin1String("http")) && !m_abertas[0].host().isEmpty());
        QCOMPARE(m_abertas[1], QUrl(QStringLiteral("https://exemplo.invalid/velto")));
    }

    void helpOpensThePageOfTheContext_data()
    {
        QTest::addColumn<int>("contexto");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("main window") << 1 << "<h1>Ajuda Velto</h1>";
        QTest::newRow("customers") << 510 << "<h1>Cliente</h1>";
        QTest::newRow("return call items") << 350 << "<h1>Chamada Encalhe Item</h1>";
        // A context without a page of its own falls back to the main help page.
        QTest::newRow("no page of its own") << 12345 << "<h1>Ajuda Velto</h1>";
    }

    // F1 shows the page inside the program: no browser is needed.
    void helpOpensThePageOfTheContext()
    {
        QFETCH(int, contexto);
        QFETCH(QString, titulo);
        TfPrincipal p(m_dm);
        // TfPrincipal installs a static help hook on TfBase; calling it with a context opens the
        // help window.
        QVERIFY(TfBase::abrirAjuda());
        TfBase::abrirAjuda()(contexto);
        QVERIFY(m_abertas.isEmpty());
        TfAjuda *ajuda = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *a = qobject_cast<TfAjuda *>(w); a && a->isVisible()) {
                ajuda = a;
            }
        }
        QVERIFY(ajuda);
        // The browser's source path is read back as a Qt resource by prefixing a colon.
        QFile pagina(QStringLiteral(":") + ajuda->navegador()->source().path());
        QVERIFY2(pagina.open(QIODevice::ReadOnly), qPrintable(ajuda->navegador()->source().toString()));
        QVERIFY2(QString::fromUtf8(pagina.readAll()).contains(titulo), qPrintable(pagina.fileName()));
        // The heading text without its tags: "<h1>Cliente</h1>" has 16 characters, and mid(4, 16 -
        // 9) gives "Cliente".
        QVERIFY(ajuda->navegador()->toPlainText().contains(titulo.mid(4, titulo.size() - 9)));
        ajuda->close();
    }

    // The help window goes back and forward through the pages seen and
    // follows the links between them.
    void helpGoesBackAndForward()
    {
        // mostrar returns the help window; the second call turns its browser b to page 570, so
        // both pages are in its history.
        TfAjuda *ajuda = TfAjuda::mostrar(510);
        QTextBrowser *b = ajuda->navegador();
        TfAjuda::mostrar(570);
        QVERIFY(b->source().path().endsWith(QLatin1String("570.html")));
        QTest::mouseClick(ajuda->findChild<QToolButton *>(QStringLiteral("bVoltar")), Qt::LeftButton);
        QVERIFY(b->source().path().endsWith(QLatin1String("510.html")));
        QTest::mouseClick(ajuda->findChild<QToolButton *>(QStringLiteral("bAvancar")), Qt::LeftButton);
        QVERIFY(b->source().path().endsWith(QLatin1String("570.html")));
        QTest::mouseClick(ajuda->findChild<QToolButton *>(QStringLiteral("bIndice")), Qt::LeftButton);
        QVERIFY(b->source().path().endsWith(QLatin1String("index.html")));
        // A relative name resolves against the current page, the index, and 590 holds the text
        // "Edição".
        b->setSource(QUrl(QStringLiteral("590.html")));
        QVERIFY(b->toPlainText().contains(QStringLiteral("Edição")));
        ajuda->close();
    }
};

QTEST_MAIN(TstPrincipal)
#include "tst_principal.moc"
