// The window "Configurar Sistema" over a real database: what OK sends to the
// configuration row (no statement without changes, one statement with the
// changed columns only, every text whole and as typed), the data module's
// log-in values refreshed only once the server took the save, the SMTP
// password never shown, the CNPJ mask, the folders with their warnings,
// the switches of the pop-up menu, the look-ups filling the address, and
// the main window opening it.

#include "HttpServer.h"
#include "Janela.h"
#include "TestDb.h"

#include "admin/ConfigurarSistema.h"
#include "app/Principal.h"
#include "app/Programa.h"
#include "data/ModuloDados.h"
#include "data/Configuracao.h"
#include "base/Erro.h"
#include "base/Ui.h"
#include "db/Connection.h"
#include "widgets/Controles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QSet>

namespace {

using C = ColunaConfiguracao;

// Types `texto` into `edit` key by key, as a user does (accents included).
void digitar(QWidget *edit, const QString &texto)
{
    // Each character goes as one key click carrying the character as its text, so the widget's own
    // input handling (input mask, maximum length, refused characters) runs exactly as for a user;
    // setText would skip all of those limits that the tests check.
    for (const QChar c : texto) {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Empties a line edit through key events, selecting all and then pressing Delete, so the window
// sees an edit made by the user rather than a programmatic change.
void apagar(QLineEdit *edit)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
}

// `n` + 3 characters of a text with an apostrophe, accents and blanks,
// ending in a letter wherever it is cut to `n`.
QString textoLongo(int n)
{
    // The 9-character unit is repeated until the text reaches n + 3 characters. For example, n =
    // 40 needs 43 characters: five units make 45, truncated to 43. The field is then expected to
    // keep t.left(40), and the three extra characters check that the length limit holds.
    QString t;
    while (t.size() < n + 3) {
        t += QStringLiteral("d'Ávila ç");
    }
    t.truncate(n + 3);
    return t;
}

} // namespace

// Each member lives for the whole run. initTestCase builds the settings, the home folder and the
// database once, and init resets the configuration row, the Velto folder and the recorded prompts
// before every test.
class TstConfigurarSistema : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_casa; // the user's home: documents folder and test folders
    // Local HTTP server whose addresses initTestCase writes into the settings as the CEP and CNPJ
    // services. lookUpsFillTheAddress registers on it the reply for each request path.
    HttpServer m_http;
    // Parameters of the created test database; m_outra opens with them.
    db::ConnectionParams m_params;
    // The data module under test. Its connection writes the fixture rows, creates the trigger, and
    // is the one falhar switches to refusing.
    TdmA m_dm;
    db::Connection m_outra; // another workstation, which sees only what was saved
    // The window's prompts are recorded in vistas as "title|text" and answered from planejadas.
    // init empties both, so each test sees only its own prompts.
    testdb::Respostas m_respostas;

    // With no argument this returns the home folder path with a trailing '/', which is what
    // "{casa}" becomes in the folders test data.
    QString casa(const QString &caminho = QString()) const { return m_casa.path() + u'/' + caminho; }
    // The documents location plus "/Velto/". Because initTestCase points HOME at m_casa (and
    // verifies it), this folder lies inside the test home.
    static QString pastaVelto()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velto/");
    }

    // The row as the base of every test.
    QVariantMap base() const
    {
        // The three folders are the ones initTestCase creates, so the base row raises no
        // missing-folder warning. The switches FECHAR_NOTA N, FECHAR_CE S, DICAS S and EXPURGO N
        // are the "NSSN" that switches expects the window to show.
        return {{"NOME_BANCA", "Banca Base"},
                {"CONTATO", "Rita"},
                {"ENDERECO", "Rua A"},
                {"NUMERO", "10"},
                {"COMPLEMENTO", "Loja 2"},
                {"BAIRRO", "Centro"},
                {"CIDADE", "Campinas"},
                {"UF", "SP"},
                {"CEP", "01310100"},
                {"FONE1", "1133334444"},
                {"FONE2", ""},
                {"FONE3", ""},
                {"CNPJ", "11222333000181"},
                {"IE", "ISENTO"},
                {"EMAIL", "banca@exemplo.com"},
                {"SITE", ""},
                {"SERVIDOR_SMTP", "smtp.exemplo.com"},
                {"LOGIN", "banca"},
                {"SENHA", "c2VncmVkbw=="}, // "segredo"
                {"PORTA", "587"},
                {"SSL", "3"},
                {"MENSAGEM1", "Obrigado"},
                {"MENSAGEM2", ""},
                {"MENSAGEM3", ""},
                {"MENSAGEM4", ""},
                {"PASTA_BACKUP", casa(QStringLiteral("backup/"))},
                {"PASTA_DOCUMENTOS", casa(QStringLiteral("docs/"))},
                {"PASTA_CAPA", casa(QStringLiteral("capa/"))},
                {"FECHAR_NOTA", "N"},
                {"FECHAR_CE", "S"},
                {"DICAS", "S"},
                {"EXPURGO", "N"}};
    }

    // The row's values (the SMTP password: the row of CONFIGURAR_SMTP, where
    // the program keeps it out of the configuration every user reads).
    void gravar(QVariantMap valores)
    {
        // take() both reads SENHA and removes it from the map, so the CONFIGURAR update below
        // never names a SENHA column. UPDATE OR INSERT ... MATCHING (ID) creates row 1 of
        // CONFIGURAR_SMTP if it is absent.
        if (valores.contains(QStringLiteral("SENHA"))) {
            m_dm.Conexao().execute(
                QStringLiteral("UPDATE OR INSERT INTO CONFIGURAR_SMTP (ID, SENHA) VALUES (1, :SENHA) MATCHING (ID)"),
                {{QStringLiteral("SENHA"), valores.take(QStringLiteral("SENHA"))}});
        }
        // Each key becomes "COL = :COL", so the column name doubles as the parameter name bound
        // from the same map.
        QStringList sets;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            sets << it.key() + QStringLiteral(" = :") + it.key();
        }
        // A map that held only SENHA is empty by now, and then no CONFIGURAR statement is sent.
        if (!sets.isEmpty()) {
            m_dm.Conexao().execute(QStringLiteral("UPDATE CONFIGURAR SET ") + sets.join(QStringLiteral(", "))
                                       + QStringLiteral(" WHERE ID = 1"),
                                   valores);
        }
        // Reloads the data module's configuration from the row, so that a window opened next and
        // the module's log-in values both start from what was just written.
        m_dm.CarregarConfiguracao();
    }

    // Reads through m_outra, a second connection, so it sees only what the window's connection
    // actually committed. It maps every column name to its text and adds SENHA from
    // CONFIGURAR_SMTP, which lets one comparison cover the password too. It expects row 1 to
    // exist, because it reads rows.at(0).
    QMap<QString, QString> linha()
    {
        const db::QueryResult r = m_outra.query(QStringLiteral("SELECT * FROM CONFIGURAR WHERE ID = 1"));
        QMap<QString, QString> m;
        for (int i = 0; i < r.columns.size(); ++i) {
            m.insert(r.columns[i].name, r.rows.at(0).at(i).toString());
        }
        m.insert(QStringLiteral("SENHA"),
                 m_outra.scalar(QStringLiteral("SELECT SENHA FROM CONFIGURAR_SMTP WHERE ID = 1")).toString());
        return m;
    }

    // How many UPDATE statements reached the row (the test's trigger counts them).
    qint64 atualizacoes()
    {
        // GEN_ID with step 0 reads the sequence without moving it. The trigger adds 1 before each
        // update of CONFIGURAR, so the difference between two readings counts the updates made in
        // between.
        return m_outra.scalar(QStringLiteral("SELECT GEN_ID(TESTE_ATUALIZACOES, 0) FROM RDB$DATABASE")).toLongLong();
    }

    // Sets the FALHAR variable of the USER_SESSION context on the data module's connection. The
    // trigger raises TESTE_BLOQUEADA only when that value is '1', and the variable belongs to this
    // session, so m_outra's reads are unaffected.
    void falhar(bool sim)
    {
        m_dm.Conexao().query(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'FALHAR', :V) FROM RDB$DATABASE"),
                             {{"V", sim ? QStringLiteral("1") : QString()}});
    }

    // The data module's log-in values that the window refreshes.
    QStringList modulo() const
    {
        // Thirteen values in a fixed order, with the last four being the switches as S or N in
        // FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO order. okWithoutChanges overwrites the last one,
        // and switches reads them with mid(9).
        const auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
        return {m_dm.config.NomeBanca,
                m_dm.config.Email,
                m_dm.config.ServidorSMTP,
                m_dm.config.ServidorSMTPLogin,
                m_dm.config.ServidorSMTPSenha,
                m_dm.config.Porta,
                m_dm.config.SSL,
                m_dm.config.PastaDocumentos,
                m_dm.config.PastaCapa,
                sn(m_dm.config.FecharNota),
                sn(m_dm.config.FecharCE),
                sn(m_dm.config.Dicas),
                sn(m_dm.config.Expurgo)};
    }

    // Looks up a child by object name and type. A name that is missing or of another type yields
    // nullptr, which the tests catch with QVERIFY where it matters.
    template <typename T = QLineEdit>
    static T *controle(TfConfigurarSistema &w, const QString &nome)
    {
        return w.findChild<T *>(nome);
    }

private slots:
    void initTestCase()
    {
        // Sends user-scope native settings to the temporary folder, so the test reads and writes
        // only its own settings file. The two service addresses then point the CEP and CNPJ
        // look-ups at the local HTTP server.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings settings(QStringLiteral("Velto"), QStringLiteral("Velto"));
        settings.setValue(QStringLiteral("Servicos/CEP"), m_http.url(QString()));
        settings.setValue(QStringLiteral("Servicos/CNPJ"), m_http.url(QStringLiteral("/")));
        // HOME must change before anything reads the documents location. The check ensures that
        // init's removeRecursively of pastaVelto only ever deletes inside the test home.
        qputenv("HOME", QFile::encodeName(m_casa.path()));
        QVERIFY(pastaVelto().startsWith(m_casa.path()));
        // Creates the backup, docs and capa folders that base() stores, so saving the base row
        // warns about no folder.
        for (const char *p : {"backup", "docs", "capa"}) {
            QVERIFY(QDir(m_casa.path()).mkpath(QString::fromLatin1(p)));
        }
        m_params = testdb::createDatabase(QStringLiteral("tst_configurarsistema"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, m_params));
        db::Connection &c = m_dm.Conexao();
        // The sequence counts updates, and the exception's message is what
        // refusedSaveKeepsOldValues later looks for in the error shown. The trigger raises before
        // GEN_ID, so a refused update does not move the count.
        c.execute(QStringLiteral("CREATE SEQUENCE TESTE_ATUALIZACOES"));
        c.execute(QStringLiteral("CREATE EXCEPTION TESTE_BLOQUEADA 'Configuracao bloqueada neste teste'"));
        c.execute(QStringLiteral("CREATE TRIGGER TESTE_CONFIGURAR FOR CONFIGURAR BEFORE UPDATE AS\n"
                                 "DECLARE N BIGINT;\n"
                                 "BEGIN\n"
                                 "  IF (RDB$GET_CONTEXT('USER_SESSION', 'FALHAR') = '1') THEN EXCEPTION TESTE_BLOQUEADA;\n"
                                 "  N = GEN_ID(TESTE_ATUALIZACOES, 1);\n"
                                 "END"));
        // Opened only after the schema objects exist, as the second workstation that linha and
        // atualizacoes read through.
        m_outra.open(m_params);
    }

    void cleanupTestCase()
    {
        // The second attachment is closed before the data module's connection drops the database.
        m_outra.close();
        m_dm.Conexao().dropDatabase();
    }

    void init()
    {
        // Switched off before gravar, otherwise a failure left on by an earlier test would make
        // the trigger refuse the reset of the row.
        falhar(false);
        gravar(base());
        // Every test starts without the Velto documents folder; the folders test creates it only
        // when criarVelto is set.
        QDir(pastaVelto()).removeRecursively();
        m_respostas.vistas.clear();
        m_respostas.planejadas.clear();
    }

    // OK with nothing changed sends no statement and leaves the log-in values
    // alone; "Expurgo" on is still questioned, and "No" saves "N" alone.
    void okWithoutChanges_data()
    {
        // resposta is the answer to the purge question, with -1 meaning the question must not
        // appear. comandos is the expected number of UPDATE statements, and salvo is the EXPURGO
        // value expected in the row and the module.
        QTest::addColumn<QString>("expurgo");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<int>("comandos");
        QTest::addColumn<QString>("salvo");
        QTest::newRow("purge off: no question") << "N" << -1 << 0 << "N";
        QTest::newRow("purge on, kept") << "S" << int(Prompt::Sim) << 0 << "S";
        QTest::newRow("purge on, turned off") << "S" << int(Prompt::Nao) << 1 << "N";
    }

    void okWithoutChanges()
    {
        QFETCH(QString, expurgo);
        QFETCH(int, resposta);
        QFETCH(int, comandos);
        QFETCH(QString, salvo);
        // The row is prepared before the snapshot, so esperada differs from the stored row only by
        // EXPURGO. In the case "purge on, turned off", S becomes N through one statement.
        gravar({{"EXPURGO", expurgo}});
        QMap<QString, QString> esperada = linha();
        esperada[QStringLiteral("EXPURGO")] = salvo;
        QStringList valores = modulo();
        valores.last() = salvo;
        const qint64 antes = atualizacoes();

        TfConfigurarSistema w(m_dm);
        w.show();
        // An answer is scheduled only when the question is expected. Otherwise vistas stays empty
        // and any unexpected question fails the comparison at the end.
        if (resposta >= 0) {
            m_respostas.planejadas = {resposta};
        }
        w.bOK->click();

        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QStringList pergunta = {QStringLiteral(
            "Expurgo Ativado|Saldo e estoque não será atualizado se deletar nota, chamada encalhe e movimento.\n\n"
            "Manter expurgo ativado?")};
        QCOMPARE(m_respostas.vistas, resposta >= 0 ? pergunta : QStringList());
        // With no changes, OK sends no statement at all. The only statement in these cases is the
        // one that saves EXPURGO = N after the user answers Nao.
        QCOMPARE(atualizacoes() - antes, qint64(comandos));
        QCOMPARE(linha(), esperada);
        QCOMPARE(modulo(), valores);
    }

    // Every text field typed past its limit: the field takes as many
    // characters as its column holds, and one statement saves all of them as
    // typed (apostrophes and accents intact), with the state and the SSL
    // choice. The names, the mail settings and the folders reach the data
    // module.
    void everyTextFieldFullSavedWhole()
    {
        // Object name of each text field paired with the CONFIGURAR column it saves to.
        const QList<QPair<const char *, const char *>> campos = {{"eNomeBanca", "NOME_BANCA"},
                                                                 {"eContato", "CONTATO"},
                                                                 {"eEndereco", "ENDERECO"},
                                                                 {"eNumero", "NUMERO"},
                                                                 {"eComplemento", "COMPLEMENTO"},
                                                                 {"eBairro", "BAIRRO"},
                                                                 {"eCidade", "CIDADE"},
                                                                 {"eIE", "IE"},
                                                                 {"eEmail", "EMAIL"},
                                                                 {"eSite", "SITE"},
                                                                 {"eServidorSMTP", "SERVIDOR_SMTP"},
                                                                 {"eLogin", "LOGIN"},
                                                                 {"eMensagem1", "MENSAGEM1"},
                                                                 {"eMensagem2", "MENSAGEM2"},
                                                                 {"eMensagem3", "MENSAGEM3"},
                                                                 {"eMensagem4", "MENSAGEM4"},
                                                                 {"ePastaBackup", "PASTA_BACKUP"},
                                                                 {"ePastaDocumentos", "PASTA_DOCUMENTOS"},
                                                                 {"ePastaCapa", "PASTA_CAPA"}};
        // The columns' lengths as the database declares them.
        QHash<QString, int> tamanhos;
        // Declared character length of every CONFIGURAR column, read from the system tables. TRIM
        // is needed because RDB$FIELD_NAME is a blank-padded CHAR and would not match the plain
        // names used as keys.
        const db::QueryResult r = m_outra.query(QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'CONFIGURAR'"));
        for (const auto &l : r.rows) {
            tamanhos.insert(l[0].toString(), l[1].toInt());
        }

        TfConfigurarSistema w(m_dm);
        QVERIFY(testdb::ativar(w));
        QMap<QString, QString> esperada = linha();
        // Each field is emptied and then typed past its column's length. For example, a
        // 40-character column receives 43 characters and must keep the first 40, which is also
        // what the row should get.
        for (const auto &[nome, coluna] : campos) {
            QLineEdit *e = controle(w, QString::fromLatin1(nome));
            QVERIFY2(e, nome);
            const int n = tamanhos.value(QString::fromLatin1(coluna));
            // A column with no character length reads as 0 here and fails at once, instead of
            // producing an empty expectation.
            QVERIFY2(n > 0, coluna);
            apagar(e);
            const QString t = textoLongo(n);
            digitar(e, t);
            esperada[QString::fromLatin1(coluna)] = t.left(n);
        }
        // Digits only where the column holds digits.
        const QList<std::tuple<const char *, const char *, QString>> numeros = {
            {"ePorta", "PORTA", "1234567890"},  {"meCEP", "CEP", "13010000"},       {"meFone1", "FONE1", "1199998888"},
            {"meFone2", "FONE2", "2133332222"}, {"meFone3", "FONE3", "3134445555"}, {"meCNPJ", "CNPJ", "12345678000195"}};
        // Each numeric field gets the focus, is emptied, and receives its digits plus "987", which
        // it must refuse. For example, "13010000987" typed into meCEP must leave "13010000". Every
        // field except meCNPJ is also sent to its start first.
        for (const auto &[nome, coluna, digitos] : numeros) {
            QLineEdit *e = controle(w, QString::fromLatin1(nome));
            e->setFocus();
            QVERIFY(e->hasFocus());
            apagar(e);
            if (e != w.meCNPJ) {
                e->home(false);
            }
            digitar(e, digitos + QStringLiteral("987"));
            esperada[QString::fromLatin1(coluna)] = digitos;
        }
        // And the two choices.
        w.cbUF->setCurrentIndex(w.cbUF->findText(QStringLiteral("AM")));
        w.cbSSL->setCurrentIndex(w.cbSSL->findText(QStringLiteral("1")));
        esperada[QStringLiteral("UF")] = QStringLiteral("AM");
        esperada[QStringLiteral("SSL")] = QStringLiteral("1");
        // Takes the focus away from meCNPJ, the last numeric field, just as leaving it does in
        // registrationNumberMask.
        w.eNomeBanca->setFocus();
        // The values travel as parameters, never inside the statement's text.
        const AtualizacaoConfiguracao a = MontarAtualizacao(w.alteracoes());
        QVERIFY2(!a.sql.contains(u'\'') && !a.sql.contains(QStringLiteral("Ávila")), qPrintable(a.sql));

        const qint64 antes = atualizacoes();
        m_respostas.planejadas.clear(); // the new folders do not exist: warnings answered with OK
        w.bOK->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Every field, the state and the SSL choice go out in a single UPDATE.
        QCOMPARE(atualizacoes() - antes, 1);
        QCOMPARE(linha(), esperada);
        const auto valor = [&esperada](const char *c) { return esperada.value(QString::fromLatin1(c)); };
        QCOMPARE(m_dm.config.NomeBanca, valor("NOME_BANCA"));
        QCOMPARE(m_dm.config.Email, valor("EMAIL"));
        QCOMPARE(m_dm.config.ServidorSMTP, valor("SERVIDOR_SMTP"));
        QCOMPARE(m_dm.config.ServidorSMTPLogin, valor("LOGIN"));
        QCOMPARE(m_dm.config.Porta, valor("PORTA"));
        QCOMPARE(m_dm.config.SSL, valor("SSL"));
        QCOMPARE(m_dm.config.PastaDocumentos, valor("PASTA_DOCUMENTOS"));
        QCOMPARE(m_dm.config.PastaCapa, valor("PASTA_CAPA"));
    }

    // A click anywhere in an empty masked field, or past the digits of a
    // begun one, types from the first free position of the mask.
    void maskedFieldsTakeDigitsWhereverClicked_data()
    {
        // comeco is the value placed in the field first, digitos the keys typed after the click,
        // and valor the digits the field must then hold.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("comeco");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("valor");
        QTest::newRow("CEP") << "meCEP"
                             << ""
                             << "13010000"
                             << "13010000";
        QTest::newRow("Fone 1") << "meFone1"
                                << ""
                                << "1199998888"
                                << "1199998888";
        QTest::newRow("Fone 2 begun") << "meFone2"
                                      << "21"
                                      << "33332222"
                                      << "2133332222";
    }

    void maskedFieldsTakeDigitsWhereverClicked()
    {
        QFETCH(QString, nome);
        QFETCH(QString, comeco);
        QFETCH(QString, digitos);
        QFETCH(QString, valor);
        TfConfigurarSistema w(m_dm);
        QVERIFY(testdb::ativar(w));
        auto *e = controle<TMaskEdit>(w, nome);
        QVERIFY(e);
        // The field is given its starting value, then the focus goes elsewhere, and a click at the
        // centre lands in the empty part of the mask. For "Fone 2 begun", "21" followed by
        // "33332222" must read "2133332222".
        e->setValor(comeco);
        w.eNomeBanca->setFocus();
        QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
        QVERIFY(e->hasFocus());
        QTest::keyClicks(e, digitos);
        QCOMPARE(e->valor(), valor);
    }

    // A folder that does not exist is warned about and saved all the same;
    // an empty documents folder sends the PDFs to the Velto folder of the
    // user's documents; documents and cover folders are saved trimmed.
    void folders_data()
    {
        // campo is the field edited, texto what is typed, criarVelto whether the Velto folder
        // exists first, aviso the one warning expected as "title|path\rPasta não existe." (empty
        // for none), salvo the column's saved text, and modulo the module's folder.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto"); // "{casa}" is the test's home folder
        QTest::addColumn<bool>("criarVelto");
        QTest::addColumn<QString>("aviso"); // "{velto}" the Velto documents folder
        QTest::addColumn<QString>("salvo");
        QTest::addColumn<QString>("modulo"); // the data module's folder, when it has one

        QTest::newRow("backup missing") << "ePastaBackup"
                                        << "/nao/existe/backup/" << false
                                        << "Pasta Backup|/nao/existe/backup/\rPasta não existe."
                                        << "/nao/existe/backup/"
                                        << "";
        QTest::newRow("backup present") << "ePastaBackup"
                                        << "{casa}" << false << ""
                                        << "{casa}"
                                        << "";
        // A cleared documents folder is saved empty, but the module falls back to the Velto
        // folder. The warning names that folder when it does not exist.
        QTest::newRow("documents cleared, Velto folder missing")
            << "ePastaDocumentos"
            << "" << false << "Pasta Documentos|{velto}\rPasta não existe."
            << ""
            << "{velto}";
        QTest::newRow("documents cleared, Velto folder present") << "ePastaDocumentos"
                                                                 << "" << true << ""
                                                                 << ""
                                                                 << "{velto}";
        QTest::newRow("documents trimmed") << "ePastaDocumentos"
                                           << "  {casa}  " << false << ""
                                           << "{casa}"
                                           << "{casa}";
        // A cleared cover folder is warned about with an empty path, and both the row and the
        // module keep it empty.
        QTest::newRow("cover cleared") << "ePastaCapa"
                                       << "" << false << "Pasta Capa|\rPasta não existe."
                                       << ""
                                       << "";
        QTest::newRow("cover missing") << "ePastaCapa"
                                       << "/nao/existe/capa/" << false << "Pasta Capa|/nao/existe/capa/\rPasta não existe."
                                       << "/nao/existe/capa/"
                                       << "/nao/existe/capa/";
        QTest::newRow("cover trimmed") << "ePastaCapa"
                                       << " {casa} " << false << ""
                                       << "{casa}"
                                       << "{casa}";
    }

    void folders()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(bool, criarVelto);
        QFETCH(QString, aviso);
        QFETCH(QString, salvo);
        QFETCH(QString, modulo);
        // Replaces the placeholders with real paths, for example "  {casa}  " becoming the home
        // path with its trailing slash between the blanks.
        const auto trocar = [this](QString s) {
            return s.replace(QStringLiteral("{casa}"), casa()).replace(QStringLiteral("{velto}"), pastaVelto());
        };
        if (criarVelto) {
            QVERIFY(QDir().mkpath(pastaVelto()));
        }
        const QMap<QString, QString> colunas = {
            {"ePastaBackup", "PASTA_BACKUP"}, {"ePastaDocumentos", "PASTA_DOCUMENTOS"}, {"ePastaCapa", "PASTA_CAPA"}};
        QMap<QString, QString> esperada = linha();
        // Only the edited column is expected to change; every other column keeps its base value.
        esperada[colunas.value(campo)] = trocar(salvo);

        TfConfigurarSistema w(m_dm);
        QLineEdit *e = controle(w, campo);
        apagar(e);
        digitar(e, trocar(texto));
        w.bOK->click();

        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(m_respostas.vistas, aviso.isEmpty() ? QStringList() : QStringList{trocar(aviso)});
        QCOMPARE(linha(), esperada);
        // The backup folder has no value in the module checked here, so only the documents and
        // cover rows compare one.
        if (campo == u"ePastaDocumentos") {
            QCOMPARE(m_dm.config.PastaDocumentos, trocar(modulo));
        } else if (campo == u"ePastaCapa") {
            QCOMPARE(m_dm.config.PastaCapa, trocar(modulo));
        }
    }

    // The folder buttons: the dialog starts at the field's folder; cancelled
    // it changes nothing, a chosen folder gets its closing separator and is
    // saved.
    void folderButtons_data()
    {
        // acao is the button's action, campo its field, titulo the dialog title expected, and
        // coluna the column the chosen folder is saved to.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("coluna");
        QTest::newRow("backup") << "aPastaBackup"
                                << "ePastaBackup"
                                << "Pasta Backup"
                                << "PASTA_BACKUP";
        QTest::newRow("documents") << "aPastaDocumentos"
                                   << "ePastaDocumentos"
                                   << "Pasta Documentos"
                                   << "PASTA_DOCUMENTOS";
        QTest::newRow("cover") << "aPastaCapa"
                               << "ePastaCapa"
                               << "Pasta Capa"
                               << "PASTA_CAPA";
    }

    void folderButtons()
    {
        QFETCH(QString, acao);
        QFETCH(QString, campo);
        QFETCH(QString, titulo);
        QFETCH(QString, coluna);
        TfConfigurarSistema w(m_dm);
        QLineEdit *e = controle(w, campo);
        const QString antes = e->text();
        QStringList pedidos;
        QString escolhida;
        // The folder dialog is replaced by a lambda that records "title|start folder" for each
        // request and returns escolhida. Its empty first value stands for a cancelled dialog.
        w.escolherPasta = [&](const QString &t, const QString &inicio) {
            pedidos << t + u'|' + inicio;
            return escolhida;
        };
        QAction *a = w.findChild<QAction *>(acao);
        // A cancelled dialog leaves the field's text unchanged and adds none of the three folder
        // columns to the pending changes.
        a->trigger(); // cancelled
        QCOMPARE(e->text(), antes);
        QVERIFY(!w.alteracoes().contains(C::PastaBackup) && !w.alteracoes().contains(C::PastaDocumentos)
                && !w.alteracoes().contains(C::PastaCapa));
        // The chosen folder is created so the save raises no warning. Both requests must start at
        // the field's original text, since the cancelled one changed nothing.
        escolhida = casa(QStringLiteral("novo"));
        QVERIFY(QDir().mkpath(escolhida));
        a->trigger();
        QCOMPARE(pedidos, (QStringList{titulo + u'|' + antes, titulo + u'|' + antes}));
        // The window appends the platform separator, so "<home>/novo" is shown and saved as
        // "<home>/novo/".
        QCOMPARE(e->text(), escolhida + QDir::separator());
        w.bOK->click();
        QCOMPARE(m_respostas.vistas, QStringList());
        QCOMPARE(linha().value(coluna), escolhida + QDir::separator());
    }

    // The registration number: the CPF mask for 11 digits, the CNPJ mask for
    // 14, none otherwise; digits only while the field has the focus. Passing
    // through the field changes nothing; typing saves the digits.
    void registrationNumberMask_data()
    {
        // guardado is the stored value and mostrado the value shown before focus. digitado is the
        // text typed, where empty means the field is only passed through. focado is the text while
        // focused, depois the text after leaving, and salvo the value saved.
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("digitado"); // empty: only passes through
        QTest::addColumn<QString>("focado");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<QString>("salvo");
        QTest::newRow("CPF") << "12345678909"
                             << "123.456.789-09"
                             << ""
                             << "12345678909"
                             << "123.456.789-09"
                             << "12345678909";
        QTest::newRow("CNPJ") << "11222333000181"
                              << "11.222.333/0001-81"
                              << ""
                              << "11222333000181"
                              << "11.222.333/0001-81"
                              << "11222333000181";
        QTest::newRow("other length unmasked") << "123"
                                               << "123"
                                               << ""
                                               << "123"
                                               << "123"
                                               << "123";
        // The dots and hyphen typed are refused, leaving 11 digits, so on leaving the field takes
        // the CPF mask rather than the CNPJ one it started with.
        QTest::newRow("CNPJ retyped as a CPF, punctuation refused") << "11222333000181"
                                                                    << "11.222.333/0001-81"
                                                                    << "987.654.321-00"
                                                                    << "98765432100"
                                                                    << "987.654.321-00"
                                                                    << "98765432100";
        QTest::newRow("CPF retyped as a CNPJ") << "12345678909"
                                               << "123.456.789-09"
                                               << "11444777000161"
                                               << "11444777000161"
                                               << "11.444.777/0001-61"
                                               << "11444777000161";
    }

    void registrationNumberMask()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, mostrado);
        QFETCH(QString, digitado);
        QFETCH(QString, focado);
        QFETCH(QString, depois);
        QFETCH(QString, salvo);
        // The counter is read after gravar, so only statements sent by the window's OK are
        // counted.
        gravar({{"CNPJ", guardado}});
        const qint64 antes = atualizacoes();
        TfConfigurarSistema w(m_dm);
        QVERIFY(testdb::ativar(w));
        QCOMPARE(w.meCNPJ->text(), mostrado);
        w.meCNPJ->setFocus();
        QVERIFY(w.meCNPJ->hasFocus());
        if (!digitado.isEmpty()) {
            apagar(w.meCNPJ);
            digitar(w.meCNPJ, digitado);
        }
        QCOMPARE(w.meCNPJ->text(), focado);
        // Moving the focus to eIE reapplies the mask that matches the digit count.
        w.eIE->setFocus();
        QCOMPARE(w.meCNPJ->text(), depois);
        w.bOK->click();
        QCOMPARE(linha().value(QStringLiteral("CNPJ")), salvo);
        // Passing through the field without typing sends no statement; typing sends exactly one.
        QCOMPARE(atualizacoes() - antes, digitado.isEmpty() ? 0 : 1);
    }

    // The SMTP password is never shown. Left empty the stored value stays as
    // it is (whatever it holds); typed, its Base64 is stored and the data
    // module sends mail with it.
    void smtpPassword_data()
    {
        // guardada is what CONFIGURAR_SMTP holds, digitada the text typed (empty: untouched),
        // salva the value expected in the row afterwards, and modulo the password the data module
        // ends up with.
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QString>("salva");
        QTest::addColumn<QString>("modulo");
        QTest::newRow("untouched") << "c2VncmVkbw=="
                                   << ""
                                   << "c2VncmVkbw=="
                                   << "segredo";
        // A stored value that is not Base64 is kept in the row as it is, while the module gets an
        // empty password.
        QTest::newRow("untouched, not Base64") << "***"
                                               << ""
                                               << "***"
                                               << "";
        QTest::newRow("retyped") << "c2VncmVkbw=="
                                 << "nova senha ç"
                                 << "bm92YSBzZW5oYSDDpw=="
                                 << "nova senha ç";
    }

    void smtpPassword()
    {
        QFETCH(QString, guardada);
        QFETCH(QString, digitada);
        QFETCH(QString, salva);
        QFETCH(QString, modulo);
        gravar({{"SENHA", guardada}});
        TfConfigurarSistema w(m_dm);
        // The field starts empty whatever is stored, and it echoes in password mode.
        QVERIFY(w.eSenha->text().isEmpty());
        QCOMPARE(w.eSenha->echoMode(), QLineEdit::Password);
        digitar(w.eSenha, digitada);
        // Another change is made, so OK really saves something even in the cases where the
        // password field stays empty.
        digitar(w.eContato, QStringLiteral("a")); // something else to save
        w.bOK->click();
        QCOMPARE(linha().value(QStringLiteral("SENHA")), salva);
        QCOMPARE(m_dm.config.ServidorSMTPSenha, modulo);
    }

    // A save the server refuses is shown with its reason; the row and the
    // data module keep their values and the window stays open with what was
    // typed, so that OK can be tried again.
    void refusedSaveKeepsOldValues()
    {
        // Shown so that isVisible below tells whether the refused save kept the window open.
        TfConfigurarSistema w(m_dm);
        w.show();
        // Typing is added to the end of the base name "Banca Base", which gives "Banca Base Nova".
        digitar(w.eNomeBanca, QStringLiteral(" Nova"));
        digitar(w.eSenha, QStringLiteral("outra"));
        // With init having removed the Velto folder, a cleared documents folder raises a warning,
        // which is the first of the two prompts counted below.
        apagar(w.ePastaDocumentos);
        // Dicas goes from S to N and Fechar Nota from N to S, which the final checks expect after
        // the retried save.
        w.aDicas->trigger();
        w.aFecharNota->trigger();
        const QMap<QString, QString> antes = linha();
        const QStringList valores = modulo();

        falhar(true);
        w.bOK->click();
        QCOMPARE(m_respostas.vistas.size(), 2); // the Velto folder warning, then the error
        const QString erro = m_respostas.vistas.last();
        QVERIFY2(erro.startsWith(QStringLiteral("Erro|O servidor recusou a gravação.")), qPrintable(erro));
        QVERIFY2(erro.contains(QStringLiteral("Configuracao bloqueada neste teste")), qPrintable(erro));
        QCOMPARE(linha(), antes);
        QCOMPARE(modulo(), valores);
        QVERIFY(w.isVisible());
        QCOMPARE(w.eNomeBanca->text(), QStringLiteral("Banca Base Nova"));

        // The same window and the same typed values are saved again, now accepted. The module gets
        // them, with the Velto folder standing in for the cleared documents folder.
        falhar(false);
        w.bOK->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(m_dm.config.NomeBanca, QStringLiteral("Banca Base Nova"));
        QCOMPARE(m_dm.config.ServidorSMTPSenha, QStringLiteral("outra"));
        QCOMPARE(m_dm.config.PastaDocumentos, pastaVelto());
        QVERIFY(!m_dm.config.Dicas);
        QVERIFY(m_dm.config.FecharNota);
    }

    // The core alone: a value longer than its column comes back with the
    // server's words and changes none of the data module's values.
    void valueTooLongRefusedByServer()
    {
        // SalvarConfiguracao is called directly, without a window. The 41-character name is longer
        // than its column, so the server refuses the statement. EMAIL, sent in that same
        // statement, is not saved either, and the message of the thrown Erro carries the server's
        // text.
        const QStringList valores = modulo();
        QString erro;
        try {
            SalvarConfiguracao(m_dm, {{C::NomeBanca, QString(41, u'x')}, {C::Email, QStringLiteral("nova@x.com")}});
        } catch (const Erro &e) {
            erro = e.message();
        }
        QVERIFY2(erro.contains(QStringLiteral("string right truncation")), qPrintable(erro));
        QCOMPARE(modulo(), valores);
        QCOMPARE(linha().value(QStringLiteral("EMAIL")), QStringLiteral("banca@exemplo.com"));
    }

    // The switches show the row, not marks remembered from an earlier
    // window; the ones the user switched are saved and reach the data module.
    void switches_data()
    {
        // alternar lists the actions to trigger, resposta is the answer to the purge question (-1
        // for none), and salvos holds the four switch letters expected.
        QTest::addColumn<QStringList>("alternar");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("salvos"); // FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO
        QTest::newRow("none") << QStringList() << -1 << "NSSN";
        QTest::newRow("close note and hints") << QStringList{"aFecharNota", "aDicas"} << -1 << "SSNN";
        QTest::newRow("close return call") << QStringList{"aFecharCE"} << -1 << "NNSN";
        QTest::newRow("purge on, confirmed") << QStringList{"aExpurgo"} << int(Prompt::Sim) << "NSSS";
    }

    void switches()
    {
        QFETCH(QStringList, alternar);
        QFETCH(int, resposta);
        QFETCH(QString, salvos);
        // Stored marks claim all four switches are checked. The window must ignore them and show
        // the row's "NSSN".
        QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"))
            .setValue(QStringLiteral("Marcado/fConfigurarSistema"), QStringLiteral("aFecharNota;aFecharCE;aDicas;aExpurgo;"));
        TfConfigurarSistema w(m_dm);
        w.show();
        const QList<QAction *> chaves = {w.aFecharNota, w.aFecharCE, w.aDicas, w.aExpurgo};
        QString mostrados;
        for (QAction *a : chaves) {
            mostrados += a->isChecked() ? u'S' : u'N';
        }
        QCOMPARE(mostrados, QStringLiteral("NSSN"));
        for (const QString &nome : alternar) {
            w.findChild<QAction *>(nome)->trigger();
        }
        if (resposta >= 0) {
            m_respostas.planejadas = {resposta};
        }
        w.bOK->click();
        const QMap<QString, QString> l = linha();
        // For example, "close note and hints" turns FECHAR_NOTA from N to S and DICAS from S to N,
        // which gives "SSNN".
        QCOMPARE(l.value("FECHAR_NOTA") + l.value("FECHAR_CE") + l.value("DICAS") + l.value("EXPURGO"), salvos);
        QCOMPARE(modulo().mid(9).join(QString()), salvos);
    }

    // The pop-up menu: "Rota", a separator and the four switches, with the
    // keys that the permissions know them by. "Rota" shows the address typed
    // in the window on the map.
    void popUpMenuAndRoute()
    {
        TfConfigurarSistema w(m_dm);
        w.marcarChaves();
        QStringList itens;
        // Each item is written as "text:tag", plus "x" when it is checkable, and a separator is
        // written as "-". This lets one comparison cover the order, the captions, the tags and
        // which items are switches.
        for (QAction *a : w.pmConfigurar->actions()) {
            itens << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + u':' + a->property("tag").toString()
                                             + (a->isCheckable() ? QStringLiteral("x") : QString()));
        }
        QCOMPARE(itens, (QStringList{"Rota:122", "-", "Fechar Nota:118x", "Fechar Chamada Encalhe:117x", "Dicas:115x",
                                     "Expurgo:116x"}));

        QList<QUrl> abertas;
        // The opener records the URL instead of launching anything. It is reset to nullptr right
        // after the trigger, so later code never calls a lambda that holds a reference to this
        // test's local list.
        ui::setUrlOpener([&abertas](const QUrl &u) {
            abertas << u;
            return true;
        });
        apagar(w.eEndereco);
        digitar(w.eEndereco, QStringLiteral("Rua Nova"));
        w.aRota->trigger();
        ui::setUrlOpener(nullptr);
        QCOMPARE(abertas.size(), 1);
        // The map query joins the typed street with the number, city, state and postal code from
        // the window, giving "Rua Nova 10 Campinas SP 01310100".
        const QString q = QUrlQuery(abertas[0]).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        QCOMPARE(q, QStringLiteral("Rua Nova 10 Campinas SP 01310100"));
    }

    // Each Alt key of the window leads to its own field.
    void altKeysLeadToTheirFields()
    {
        TfConfigurarSistema w(m_dm);
        QMap<QString, QString> teclas; // caption: field
        // Each caption with an '&' accelerator is mapped to its buddy's object name. A caption
        // without a buddy maps to an empty name and fails the comparison.
        for (const QLabel *l : w.findChildren<QLabel *>()) {
            if (l->text().contains(u'&')) {
                teclas.insert(l->text(), l->buddy() ? l->buddy()->objectName() : QString());
            }
        }
        const QMap<QString, QString> esperadas = {{"&Nome Banca", "eNomeBanca"},
                                                  {"Con&tato", "eContato"},
                                                  {"Ende&reço", "eEndereco"},
                                                  {"&Bairro", "eBairro"},
                                                  {"Ci&dade", "eCidade"},
                                                  {"&Fone 1", "meFone1"},
                                                  {"F&one 2", "meFone2"},
                                                  {"Fon&e 3", "meFone3"},
                                                  {"CNP&J", "meCNPJ"},
                                                  {"&IE", "eIE"},
                                                  {"E&mail", "eEmail"},
                                                  {"&Site", "eSite"},
                                                  {"Ser&vidor", "eServidorSMTP"},
                                                  {"&Porta", "ePorta"},
                                                  {"Lo&gin", "eLogin"},
                                                  {"Sen&ha", "eSenha"},
                                                  {"Mensagem &1", "eMensagem1"},
                                                  {"Mensagem &2", "eMensagem2"},
                                                  {"Mensagem &3", "eMensagem3"},
                                                  {"Mensagem &4", "eMensagem4"},
                                                  {"Bac&kup", "ePastaBackup"},
                                                  {"Doc&umentos", "ePastaDocumentos"},
                                                  {"C&apa", "ePastaCapa"}};
        QCOMPARE(teclas, esperadas);
        // The accelerator letter follows the '&' and is compared in lower case, so "&Fone 1" (f)
        // and "F&one 2" (o) do not clash, while two captions sharing a letter would.
        QSet<QChar> usadas;
        for (const QString &rotulo : esperadas.keys()) {
            const QChar tecla = rotulo.at(rotulo.indexOf(u'&') + 1).toLower();
            QVERIFY2(!usadas.contains(tecla), qPrintable(rotulo));
            usadas.insert(tecla);
        }
    }

    // The look-ups fill the address as if typed: what the user confirms is
    // saved with OK; cancelled, nothing changes.
    void lookUpsFillTheAddress_data()
    {
        // acao is the look-up action, caminho the request path the server answers, resposta the
        // JSON reply, escolha the answer to the "Alterar|" confirmation, and valores the seven
        // address columns expected in the row.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QByteArray>("caminho");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<int>("escolha");
        QTest::addColumn<QStringList>("valores"); // ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, UF, CEP

        const QByteArray cep = R"({"cep": "01310-100", "logradouro": "Avenida Paulista", "bairro": "Bela Vista",
            "localidade": "São Paulo", "uf": "RJ"})";
        const QByteArray cnpj = R"({"status": "OK", "nome": "BANCA LTDA", "logradouro": "R DAS FLORES",
            "numero": "12", "complemento": "SALA 3", "bairro": "JARDIM", "municipio": "SANTOS", "uf": "MG",
            "cep": "11.060-001"})";
        const QStringList base = {"Rua A", "10", "Loja 2", "Centro", "Campinas", "SP", "01310100"};
        // The request path uses the row's postal code. Street, district, city and state come from
        // the reply, while the number and complement keep their base values.
        QTest::newRow("postal code") << "aCEP" << QByteArray("/ws/01310100/json") << cep << int(Prompt::Ok)
                                     << QStringList{"Avenida Paulista", "10", "Loja 2",  "Bela Vista",
                                                    "São Paulo",        "RJ", "01310100"};
        QTest::newRow("postal code cancelled")
            << "aCEP" << QByteArray("/ws/01310100/json") << cep << int(Prompt::Cancelar) << base;
        // The request path uses the row's CNPJ digits. Every address column is replaced, and the
        // reply's "11.060-001" is saved as the digits "11060001".
        QTest::newRow("company") << "aCNPJ" << QByteArray("/v1/cnpj/11222333000181") << cnpj << int(Prompt::Ok)
                                 << QStringList{"R DAS FLORES", "12", "SALA 3", "JARDIM", "SANTOS", "MG", "11060001"};
    }

    void lookUpsFillTheAddress()
    {
        QFETCH(QString, acao);
        QFETCH(QByteArray, caminho);
        QFETCH(QByteArray, resposta);
        QFETCH(int, escolha);
        QFETCH(QStringList, valores);
        // The route is registered before the window exists, so the request sent by the look-up
        // finds its reply.
        m_http.route(caminho, HttpServer::Reply::ok(resposta));
        TfConfigurarSistema w(m_dm);
        m_respostas.planejadas = {escolha};
        // Exactly one confirmation must appear. Cancelar leaves the base values, which OK then
        // saves unchanged.
        w.findChild<QAction *>(acao)->trigger();
        QCOMPARE(m_respostas.vistas.size(), 1);
        QVERIFY(m_respostas.vistas[0].startsWith(QStringLiteral("Alterar|")));
        w.bOK->click();
        const QMap<QString, QString> l = linha();
        QStringList salvos;
        for (const char *c : {"ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CIDADE", "UF", "CEP"}) {
            salvos << l.value(QString::fromLatin1(c));
        }
        QCOMPARE(salvos, valores);
    }

    // "Configurar Sistema..." of the main window opens the window, modal.
    void mainWindowOpensItModal()
    {
        // registrarJanelas wires the main window's actions to their windows, so the action looked
        // up next can open this one.
        TfPrincipal p(m_dm);
        registrarJanelas(p);
        QAction *a = p.acao(QStringLiteral("aConfigurarSistema"));
        QVERIFY(a->isEnabled());
        bool modal = false;
        // When the configuration window appears, the callback records whether it is the active
        // modal widget and then rejects it, so trigger returns.
        testdb::Vigia vigia([&modal](QWidget &j) {
            if (auto *c = qobject_cast<TfConfigurarSistema *>(&j)) {
                modal = QApplication::activeModalWidget() == c;
                c->reject();
            }
        });
        a->trigger();
        QVERIFY(modal);
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The .moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstConfigurarSistema)
#include "tst_configurarsistema.moc"
