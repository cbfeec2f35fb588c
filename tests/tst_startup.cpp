/*
 * Tests the program's start-up in the data module TdmA: reading the ini file, logging in through a
 * login window and message box replaced by fakes, translating connection failures into Portuguese,
 * requiring the user to have a seller row and the rights it needs, loading the configuration row,
 * counting other attachments, and opening database files with the engine inside this process.
 * initTestCase creates a shared server database with four server users in different states of
 * rights, plus a local database file with two users of its own; cleanupTestCase drops both
 * databases and the server users. iniciar is the common path: it feeds typed values to
 * DataModuleCreate and turns a cancel or a thrown Erro into the text the tests compare.
 */
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "data/Rotinas.h"
#include "dataset/RecordSet.h"
#include "base/Prompt.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Services.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the log-in window like a person would: sees the proposed values,
// then types its own or cancels.
class FakeLogin : public LoginUi
{
public:
    // What the start-up proposed to the window, recorded on each call.
    LoginValores visto;
    // Values the fake types in; when empty the window is cancelled.
    std::optional<LoginValores> digitar;
    // Records the proposed values, then either cancels by returning false or writes the typed
    // values back through the reference and accepts.
    bool mostrar(LoginValores &valores) override
    {
        visto = valores;
        if (!digitar) {
            return false;
        }
        valores = *digitar;
        return true;
    }
};

// Records every message box instead of showing it and answers Ok each time, so the start-up goes
// on and tests can count the boxes.
class FakePrompt : public Prompt
{
public:
    struct Caixa {
        QString titulo;
        QString texto;
        Icone icone;
    };
    QVector<Caixa> caixas;
    int mensagem(const QString &titulo, const QString &texto, Icone icone, int) override
    {
        caixas.append({titulo, texto, icone});
        return Ok;
    }
};

// In initTestCase the seller-less user gets select on both VENDEDOR and CONFIGURAR but no seller
// row; kOutro gets a seller and both rights; kSemDireitos a seller and no rights; kSoVendedor a
// seller and select on VENDEDOR only.
const QString kSemVendedor = QStringLiteral("VSTART_SEMVEND");
const QString kOutro = QStringLiteral("VSTART_OUTRO");
// Server users who are not (or not wholly) users of this database.
const QString kSemDireitos = QStringLiteral("VSTART_SEMDIREITO");
const QString kSoVendedor = QStringLiteral("VSTART_SOVEND");

// Appended after a missing-rights message, as userWithoutRightsIsToldInPortuguese expects.
const QString kSemPermissaoNecessaria = QStringLiteral(
    "\n\nPeça ao administrador a permissão \"Necessária\" para este usuário.");

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    // SYSDBA attachment to the shared database kept for the whole run; it is the one attachment
    // ConexaoAtiva is expected to report.
    db::Connection m_admin;
    // Holds the local database files and the ini paths, which are removed with the directory.
    QTemporaryDir m_dir;
    // A database file opened on this computer, and SYSDBA attached to it.
    db::Connection m_local;

    db::ConnectionParams local() const
    {
        // An empty server makes the engine open the file in this process; SYSDBA uses the
        // program's built-in password from SenhaPadrao().
        return {QString(), m_dir.filePath(QStringLiteral("local.fdb")), QStringLiteral("SYSDBA"), SenhaPadrao(), 0};
    }

    LoginValores valores(const QString &usuario = QStringLiteral("SYSDBA"), const QString &senha = QString())
    {
        // An empty password is replaced by the test password, so this helper cannot type an empty
        // password.
        return {testdb::server(), m_params.database, usuario, senha.isEmpty() ? testdb::password() : senha};
    }

    // Runs the start-up with the given typed values; returns the error text, if any.
    QString iniciar(TdmA &dm, const LoginValores &digitado, FakePrompt &prompt)
    {
        FakeLogin login;
        login.digitar = digitado;
        try {
            // The ini path does not exist, so the proposed values are defaults; the fake replaces
            // them with the typed ones anyway.
            if (!dm.DataModuleCreate(login, prompt, m_dir.filePath(QStringLiteral("nenhum.ini")))) {
                // DataModuleCreate returns false when the log-in is cancelled.
                return QStringLiteral("cancelado");
            }
        } catch (const Erro &e) {
            return e.message();
        }
        return QString();
    }

    static void novoVendedor(db::Connection &c, const QString &nome)
    {
        // The seller's name equals the user name; lowerCaseUserIsUpperCased checks the session's
        // seller is the row found by that name.
        c.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO) "
                                 "VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                  {{"NOME", nome}});
    }

    // Rows of the shop's tables (not the system's) this connection has read
    // so far, through an index or not.
    static qint64 linhasLidas(db::Connection &c)
    {
        // Sums sequential and index reads of this attachment from the monitoring tables; RDB$ and
        // MON$ tables are left out, so system reads and the monitoring query itself do not add to
        // the count.
        return c
            .scalar(
                QStringLiteral("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS), 0) "
                               "FROM MON$ATTACHMENTS A JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
                               "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                               "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                               "AND T.MON$TABLE_NAME NOT STARTING WITH 'RDB$' AND T.MON$TABLE_NAME NOT STARTING WITH 'MON$'"))
            .toLongLong();
    }

    // Everything a window, a rule or a save sees of a record set's fields.
    static QStringList campos(const RecordSet &rs)
    {
        // Each field becomes one line of all its properties joined by bars; handlers count only as
        // set or unset, so two lists differ if any visible property or handler presence differs.
        QStringList l;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Field &f = rs.field(i);
            l << QStringList{rs.objectName(),
                             f.name(),
                             QString::number(int(f.type())),
                             QString::number(f.size()),
                             QString::number(f.scale),
                             f.displayLabel,
                             QString::number(f.displayWidth),
                             f.displayFormat,
                             f.editFormat,
                             f.editMask,
                             f.pickList.join(u'/'),
                             f.defaultValue.toString(),
                             f.origin,
                             QStringLiteral("req%1 ro%2 calc%3 int%4 vis%5 w%6 key%7 srv%8")
                                 .arg(f.required)
                                 .arg(f.readOnly)
                                 .arg(f.calculated)
                                 .arg(f.internal)
                                 .arg(f.visible)
                                 .arg(f.written)
                                 .arg(f.key)
                                 .arg(f.serverFilled),
                             QStringLiteral("validate%1 settext%2 gettext%3 draw%4")
                                 .arg(bool(f.onValidate))
                                 .arg(bool(f.onSetText))
                                 .arg(bool(f.onGetText))
                                 .arg(bool(f.drawValue))}
                     .join(u'|');
        }
        return l;
    }

    static void dropUser(db::Services &s, const QString &name)
    {
        try {
            s.deleteUser(name);
        } catch (const db::DbError &) {
        }
    }

private slots:
    void initTestCase()
    {
        // Cleared so the built-in password is the default;
        // singleWorkstationDatabaseWithoutUsersTakesTheBuiltInPassword sets it and clears it
        // again.
        qunsetenv("VELTO_DEFAULT_PASSWORD");
        m_params = testdb::createDatabase(QStringLiteral("tst_startup"));
        m_admin.open(m_params);
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        for (const QString &u : {kSemVendedor, kOutro, kSemDireitos, kSoVendedor}) {
            dropUser(s, u);
            // Each server user is dropped and re-created with the same password, so a user left by
            // an earlier run does not make addUser fail.
            s.addUser({u, {}, {}, {}, false}, QStringLiteral("senha1"));
        }
        // The seller-less user is left out here on purpose; userWithoutSellerCannotStart needs it
        // without a seller row.
        for (const QString &u : {kOutro, kSemDireitos, kSoVendedor}) {
            novoVendedor(m_admin, u);
        }
        for (const char *t : {"VENDEDOR", "CONFIGURAR"}) {
            for (const QString &u : {kSemVendedor, kOutro}) {
                m_admin.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QString::fromLatin1(t), u));
            }
        }
        m_admin.execute(QStringLiteral("GRANT SELECT ON VENDEDOR TO %1").arg(kSoVendedor));

        // Created by SYSDBA with the built-in password; two users of its own.
        m_local.create(local());
        db::createSchema(m_local);
        // Administers the users stored in the local file, not those of the server, as
        // singleWorkstationUsersAreAdministeredThroughTheServices checks.
        db::Services servicos = db::Services::forConnection(local());
        servicos.addUser({QStringLiteral("VLOCAL_MARIA"), {}, {}, {}, false}, QStringLiteral("Maçã-1"));
        servicos.addUser({QStringLiteral("VLOCAL_JOAO"), {}, {}, {}, false}, QStringLiteral("joao-2"));
        // Both users get a seller row, but only VLOCAL_MARIA gets the rights below, so VLOCAL_JOAO
        // meets the missing-rights message.
        for (const char *u : {"VLOCAL_MARIA", "VLOCAL_JOAO"}) {
            novoVendedor(m_local, QString::fromLatin1(u));
        }
        for (const char *t : {"VENDEDOR", "CONFIGURAR"}) {
            m_local.execute(QStringLiteral("GRANT SELECT ON %1 TO VLOCAL_MARIA").arg(QString::fromLatin1(t)));
        }
    }

    void cleanupTestCase()
    {
        // Both databases are dropped before the server users they granted rights to.
        m_local.dropDatabase();
        m_admin.dropDatabase();
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        for (const QString &u : {kSemVendedor, kOutro, kSemDireitos, kSoVendedor}) {
            dropUser(s, u);
        }
    }

    void withoutIniTheDefaultsAreProposed()
    {
        TdmA dm;
        FakeLogin login;
        FakePrompt prompt;
        // FakeLogin has nothing to type, so the window is cancelled and DataModuleCreate returns
        // false after showing the defaults.
        QVERIFY(!dm.DataModuleCreate(login, prompt, m_dir.filePath(QStringLiteral("nao-existe.ini"))));
        QCOMPARE(login.visto.servidor, QStringLiteral("127.0.0.1"));
        QCOMPARE(login.visto.bancoDados, QStringLiteral("VELTO"));
        QCOMPARE(login.visto.usuario, QStringLiteral("SYSDBA"));
        QCOMPARE(login.visto.senha, QStringLiteral("plumbtree"));
        // Cancelling stops everything: no connection, no box.
        QVERIFY(!dm.Conexao().isOpen());
        QVERIFY(prompt.caixas.isEmpty());
    }

    void iniIsReadAsWindowsWritesIt()
    {
        const QString ini = m_dir.filePath(QStringLiteral("Velto.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Windows-1252 bytes, CRLF, keys and section in other cases, backslashes.
        f.write("; configuração\r\n[Outra]\r\nServer=errado\r\n[fb]\r\nSERVER = 192.168.0.10\r\n"
                "database=C:\\Velto\\Dados\\VELTO.FDB\r\nUser=maria\r\nPassword=p\xe3o\\n\r\n");
        f.close();
        TdmA dm;
        FakeLogin login;
        FakePrompt prompt;
        // Only what the window was shown is checked; the fake cancels.
        QVERIFY(!dm.DataModuleCreate(login, prompt, ini));
        QCOMPARE(login.visto.servidor, QStringLiteral("192.168.0.10"));
        QCOMPARE(login.visto.bancoDados, QStringLiteral("C:\\Velto\\Dados\\VELTO.FDB"));
        QCOMPARE(login.visto.usuario, QStringLiteral("maria"));
        QCOMPARE(login.visto.senha, QStringLiteral("pão\\n"));
    }

    void connectionFailuresAreTranslated_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("driver");
        const QString file = testdb::dataDir() + QStringLiteral("/tst_startup.fdb");
        // Each row gives the server, database and password typed, the start of the Portuguese
        // text, and server text expected after it; for an unknown host the second line is empty.
        QTest::newRow("unknown host") << "no-such-host.invalid" << file << testdb::password()
                                      << "Servidor não encontrado.\n\n\n"
                                      << "Unable to complete network request";
        // With the server left empty, the host comes from the database string and is named on the
        // second line of the message.
        QTest::newRow("unknown host in the database")
            << ""
            << "no-such-host.invalid:" + file << testdb::password() << "Servidor não encontrado.\nno-such-host.invalid\n\n"
            << "Failed to locate host machine.";
        QTest::newRow("wrong path") << testdb::server() << "/nao/existe/velto.fdb" << testdb::password()
                                    << "Banco de dados não encontrado.\n/nao/existe/velto.fdb\n\n"
                                    << "I/O error during \"open\" operation";
        QTest::newRow("wrong path after the server") << "" << testdb::server() + ":/nao/existe.fdb" << testdb::password()
                                                     << "Banco de dados não encontrado.\n/nao/existe.fdb\n\n"
                                                     << "Error while trying to open file";
        // No English for a refused log-in: the whole text (no driver words).
        QTest::newRow("wrong password") << testdb::server() << file << "errada"
                                        << "Usuário ou senha incorreta."
                                        << "";
        // Any other text of the server comes with Portuguese words first.
        const QString texto = m_dir.filePath(QStringLiteral("nao-e-banco.fdb"));
        // A file of 16384 x bytes, opened with an empty server so the local engine reads it and
        // finds no database in it.
        QFile f(texto);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(16384, 'x'));
        f.close();
        QTest::newRow("a file that is no database, on this computer")
            << "" << texto << testdb::password() << "Não foi possível entrar no banco de dados.\n\n"
            << "is not a valid database";
    }
    void connectionFailuresAreTranslated()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, banco);
        QFETCH(QString, senha);
        QFETCH(QString, inicio);
        QFETCH(QString, driver);
        TdmA dm;
        FakePrompt prompt;
        const QString erro = iniciar(dm, {servidor, banco, QStringLiteral("SYSDBA"), senha}, prompt);
        // With no driver text the message must be the Portuguese text alone; otherwise it must
        // start with it and contain the server's words.
        if (driver.isEmpty()) {
            QCOMPARE(erro, inicio);
        }
        QVERIFY2(erro.startsWith(inicio), qPrintable(erro));
        QVERIFY2(erro.contains(driver), qPrintable(erro));
        QVERIFY(!dm.Conexao().isOpen());
    }

    // A name the server does not know reads as a wrong password does, in
    // Portuguese only.
    void unknownUserReadsAsAWrongPassword()
    {
        TdmA dm;
        FakePrompt prompt;
        // The name is not a server user, and the message must equal the wrong-password text
        // exactly.
        QCOMPARE(iniciar(dm, valores(QStringLiteral("vstart_ninguem"), QStringLiteral("senha1")), prompt),
                 QStringLiteral("Usuário ou senha incorreta."));
        QVERIFY(!dm.Conexao().isOpen());
    }

    // A database file opened on this computer belongs to the engine of the
    // process that opened it: while another program has it (here Firebird's
    // own isql, as a second Velto would), the start-up says so in Portuguese;
    // once that program is gone the database opens.
    void singleWorkstationDatabaseOpenInAnotherProgram()
    {
        // The engine's command-line tool goes by either name depending on the installation;
        // without it the test is skipped.
        QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) {
            isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
        }
        if (isql.isEmpty()) {
            QSKIP("Firebird's isql is not installed");
        }
        const db::ConnectionParams aberto{QString(), m_dir.filePath(QStringLiteral("aberto.fdb")), QStringLiteral("SYSDBA"),
                                          SenhaPadrao(), 0};
        {
            db::Connection c;
            c.create(aberto);
            db::createSchema(c);
        }
        QProcess outro;
        outro.setProcessChannelMode(QProcess::MergedChannels);
        // The tool attaches to the local file as SYSDBA; merged channels put its errors into the
        // same output the test reads.
        outro.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), aberto.database});
        QVERIFY(outro.waitForStarted());
        outro.write("SELECT 'ABERTO' || 'PELO ISQL' FROM RDB$DATABASE;\n");
        QByteArray saida;
        // The two halves are joined only in the query's result, so the joined text appears once
        // the tool is attached and answering, not when it echoes the command; up to 30 seconds are
        // allowed.
        QTRY_VERIFY2_WITH_TIMEOUT((saida += outro.readAll()).contains("ABERTOPELO ISQL"), saida.constData(), 30000);

        const LoginValores digitado{QString(), aberto.database, QStringLiteral("SYSDBA"), SenhaPadrao()};
        {
            TdmA dm;
            FakePrompt prompt;
            QCOMPARE(iniciar(dm, digitado, prompt),
                     QStringLiteral("O Velto já está aberto neste computador.\n\nUse a janela do Velto que já está "
                                    "aberta, ou feche-a antes de abrir o Velto de novo."));
            QVERIFY(!dm.Conexao().isOpen());
        }
        // Closing the tool's input ends it, releasing the file so the next start-up succeeds and
        // drops the database through its own connection.
        outro.closeWriteChannel();
        QVERIFY(outro.waitForFinished(30000));
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, digitado, prompt), QString());
        dm.Conexao().dropDatabase();
    }

    void userWithoutSellerCannotStart()
    {
        TdmA dm;
        FakePrompt prompt;
        // The name is typed in lower case and comes back upper-cased in the message, followed by
        // the missing-seller text.
        QCOMPARE(iniciar(dm, valores(kSemVendedor.toLower(), QStringLiteral("senha1")), prompt),
                 kSemVendedor + QStringLiteral("\n\nVendedor não cadastrado"));
        QVERIFY(!dm.Conexao().isOpen());
    }

    // A user of the server who lacks the rights the start-up needs (the
    // permission "Necessária") is told so in Portuguese, the table named in
    // words, and the program does not start.
    void userWithoutRightsIsToldInPortuguese_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("texto");
        QTest::newRow("no right at all") << kSemDireitos << "Sem permissão para consultar a tabela Vendedor.";
        QTest::newRow("sellers but not the configuration")
            << kSoVendedor << "Sem permissão para consultar a tabela Configuração.";
    }
    void userWithoutRightsIsToldInPortuguese()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, texto);
        TdmA dm;
        FakePrompt prompt;
        // The message is the user's name, a blank line, the table named in words, then the shared
        // suffix; no box is shown.
        QCOMPARE(iniciar(dm, valores(usuario.toLower(), QStringLiteral("senha1")), prompt),
                 usuario + QStringLiteral("\n\n") + texto + kSemPermissaoNecessaria);
        QVERIFY(!dm.Conexao().isOpen());
        QVERIFY(prompt.caixas.isEmpty());
    }

    void lowerCaseUserIsUpperCased()
    {
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(kOutro.toLower(), QStringLiteral("senha1")), prompt), QString());
        QCOMPARE(dm.sessao.Usuario, kOutro);
        // The session's seller is the VENDEDOR row whose name is the upper-cased user.
        QCOMPARE(dm.sessao.VendedorID,
                 m_admin.scalar(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = :N"), {{"N", kOutro}}).toInt());
        QCOMPARE(dm.Conexao().scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(), kOutro);
        QVERIFY(prompt.caixas.isEmpty());
    }

    void configurationIsLoaded()
    {
        // PASTA_DOCUMENTOS holds only spaces, so the module falls back to the documents folder;
        // FECHAR_NOTA S reads as true, N as false.
        m_admin.execute(QStringLiteral(
            "UPDATE CONFIGURAR SET NOME_BANCA = 'Banca da Praça', EMAIL = 'banca@x.example', SERVIDOR_SMTP = 'smtp.x', "
            "LOGIN = 'l', PORTA = '587', SSL = '1', PASTA_DOCUMENTOS = '  ', PASTA_CAPA = '/capas', "
            "FECHAR_NOTA = 'S', FECHAR_CE = 'N', DICAS = 'N', VERSAO_BANCO_DADOS = 7 WHERE ID = 1"));
        // The SMTP password is kept Base64-encoded UTF-8 in CONFIGURAR_SMTP; the module decodes it
        // back to the accented text.
        m_admin.execute(QStringLiteral("UPDATE OR INSERT INTO CONFIGURAR_SMTP (ID, SENHA) VALUES (1, :SENHA) MATCHING (ID)"),
                        {{"SENHA", QString::fromLatin1(QStringLiteral("sénha").toUtf8().toBase64())}});
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        QCOMPARE(dm.config.NomeBanca, QStringLiteral("Banca da Praça"));
        QCOMPARE(dm.config.ServidorSMTPSenha, QStringLiteral("sénha"));
        QCOMPARE(dm.config.Porta, QStringLiteral("587"));
        QCOMPARE(dm.config.SSL, QStringLiteral("1"));
        QCOMPARE(dm.config.PastaDocumentos, PastaMeusDocumentos() + QStringLiteral("/Velto/"));
        QCOMPARE(dm.config.PastaCapa, QStringLiteral("/capas"));
        QVERIFY(dm.config.FecharNota && !dm.config.FecharCE && !dm.config.Dicas && !dm.config.Expurgo);
        QCOMPARE(dm.sessao.VersaoBancoDados, 7);
        // The session date and the last-used dates come from the server's current date.
        const QDate hoje = m_admin.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
        QCOMPARE(dm.sessao.Data, hoje);
        QCOMPARE(dm.ultimos.nota.Lancamento, hoje);
        QCOMPARE(dm.ultimos.ce.Recolhimento, hoje);
        QCOMPARE(dm.ultimos.nota.Item, 0);
        QVERIFY(!dm.preferencias.RetornarJanelaAnterior);

        // A password that is not Base64 leaves the SMTP password empty.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET PASTA_DOCUMENTOS = '/docs/' WHERE ID = 1"));
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR_SMTP SET SENHA = '***' WHERE ID = 1"));
        // CarregarConfiguracao can be run again on the open module and overwrites config.
        dm.CarregarConfiguracao();
        QCOMPARE(dm.config.ServidorSMTPSenha, QString());
        QCOMPARE(dm.config.PastaDocumentos, QStringLiteral("/docs/"));

        // A database whose structure was not brought up to date yet still
        // has the password in the configuration row.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET VERSAO_BANCO_DADOS = 4, SENHA = 'dmVsaGE=' WHERE ID = 1"));
        dm.CarregarConfiguracao();
        QCOMPARE(dm.config.ServidorSMTPSenha, QStringLiteral("velha"));
        // Version and SENHA are set back so later tests read the configuration as before.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET VERSAO_BANCO_DADOS = 7, SENHA = NULL WHERE ID = 1"));

        // The administrator is attached; the program itself is not counted.
        QCOMPARE(dm.ConexaoAtiva(), 1);
    }

    // Maintenance needs everyone else out of this database; users of other
    // databases on the same server are no concern of it.
    void activeConnectionsAreThisDatabasesOtherUsers()
    {
        // Two attachments to another database on the same server, which must not be counted.
        const db::ConnectionParams outra = testdb::createDatabase(QStringLiteral("tst_startup_outra"));
        db::Connection naOutra1;
        naOutra1.open(outra);
        db::Connection naOutra2;
        naOutra2.open(outra);
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        QCOMPARE(dm.ConexaoAtiva(), 1); // the administrator
        {
            db::Connection segunda;
            segunda.open(m_params);
            // A second attachment to this database is counted, and no longer once its block closes
            // it.
            QCOMPARE(dm.ConexaoAtiva(), 2);
        }
        QCOMPARE(dm.ConexaoAtiva(), 1);
        // Maintenance closes the program's connection before counting.
        dm.Conexao().close();
        // The count stays at one with the program's connection closed, so that connection was
        // never counted while open.
        QCOMPARE(dm.ConexaoAtiva(), 1);
        naOutra2.close();
        naOutra1.dropDatabase();
    }

    void purgeMode()
    {
        // With purge on, SYSDBA starts after one warning box; any other user is refused with a
        // text and no box.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = 'S' WHERE ID = 1"));
        {
            TdmA dm;
            FakePrompt prompt;
            QCOMPARE(iniciar(dm, valores(), prompt), QString());
            QCOMPARE(prompt.caixas.size(), 1);
            QCOMPARE(prompt.caixas[0].titulo, QStringLiteral("Expurgo Ativado"));
            QCOMPARE(prompt.caixas[0].icone, Prompt::Icone::Aviso);
            QCOMPARE(prompt.caixas[0].texto,
                     QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada encalhe e movimento."
                                    "\n\nDesativar expurgo: clique menu arquivo, configurar sistema, clique de "
                                    "direita e expurgo."));
        }
        {
            TdmA dm;
            FakePrompt prompt;
            // kOutro is refused, and the connection the start-up opened is closed again.
            QCOMPARE(iniciar(dm, valores(kOutro, QStringLiteral("senha1")), prompt),
                     QStringLiteral("Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
                                    "arquivo, configurar sistema, clique de direita e expurgo"));
            QVERIFY(prompt.caixas.isEmpty());
            QVERIFY(!dm.Conexao().isOpen());
        }
        // Purge is turned off again for the later tests.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = 'N' WHERE ID = 1"));
    }

    // Single-workstation mode: with the server left empty the database file
    // is opened by the engine in this process, which asks for no password;
    // the database's own users do, and they are those the server services
    // of the program administer.
    void singleWorkstationChecksThePassword_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro"); // the start of the text; empty: it starts
        const QString incorreta = QStringLiteral("Usuário ou senha incorreta.");
        // SYSDBA's password is checked case-sensitively, while the user name is not; a user's own
        // password, not SYSDBA's, is what admits him.
        QTest::newRow("SYSDBA, the built-in password") << "SYSDBA"
                                                       << "plumbtree"
                                                       << "";
        QTest::newRow("SYSDBA, a wrong password") << "SYSDBA"
                                                  << "errada" << incorreta;
        QTest::newRow("SYSDBA, the password in other case") << "sysdba"
                                                            << "PLUMBTREE" << incorreta;
        QTest::newRow("a user, his own password") << "vlocal_maria"
                                                  << "Maçã-1"
                                                  << "";
        QTest::newRow("a user, SYSDBA's password") << "VLOCAL_MARIA"
                                                   << "plumbtree" << incorreta;
        QTest::newRow("nobody's name") << "VLOCAL_NINGUEM"
                                       << "plumbtree" << incorreta;
        QTest::newRow("a user without rights") << "VLOCAL_JOAO"
                                               << "joao-2"
                                               << "VLOCAL_JOAO\n\nSem permissão para consultar a tabela Vendedor.";
    }
    void singleWorkstationChecksThePassword()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        TdmA dm;
        FakePrompt prompt;
        // The server is empty, so the local engine opens the file directly.
        const QString texto = iniciar(dm, {QString(), local().database, usuario, senha}, prompt);
        if (erro.isEmpty()) {
            QCOMPARE(texto, QString());
            // The session and the attachment both carry the upper-cased name, whatever case was
            // typed.
            QCOMPARE(dm.sessao.Usuario, usuario.toUpper());
            QCOMPARE(dm.Conexao().scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(),
                     usuario.toUpper());
            // Opened in this process, not through a server.
            QCOMPARE(dm.Conexao().scalar(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                                        "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
                     QVariant());
        } else {
            QVERIFY2(texto.startsWith(erro), qPrintable(texto));
            // A refused log-in shows only the Portuguese text, with no server words after it.
            if (erro == QStringLiteral("Usuário ou senha incorreta.")) {
                QCOMPARE(texto, erro); // nothing of the server's English after it
            }
            QVERIFY(!dm.Conexao().isOpen());
        }
    }

    // Changing a password or deleting a user through the program's user
    // administration is what the next log-in checks.
    void singleWorkstationUsersAreAdministeredThroughTheServices()
    {
        // A fresh data module on each log-in, so nothing from one attempt carries into the next.
        const auto entra = [&](const QString &usuario, const QString &senha) {
            TdmA dm;
            FakePrompt prompt;
            return iniciar(dm, {QString(), local().database, usuario, senha}, prompt);
        };
        const QString incorreta = QStringLiteral("Usuário ou senha incorreta.");
        db::Services servicos = db::Services::forConnection(local());
        // A new user with a seller row and both rights, who can therefore start.
        servicos.addUser({QStringLiteral("VLOCAL_ANA"), {}, {}, {}, false}, QStringLiteral("ana-1"));
        novoVendedor(m_local, QStringLiteral("VLOCAL_ANA"));
        m_local.execute(QStringLiteral("GRANT SELECT ON VENDEDOR TO VLOCAL_ANA"));
        m_local.execute(QStringLiteral("GRANT SELECT ON CONFIGURAR TO VLOCAL_ANA"));
        // At least VLOCAL_MARIA, VLOCAL_JOAO and VLOCAL_ANA are listed from the file.
        QVERIFY(servicos.users().size() >= 3);
        QCOMPARE(entra(QStringLiteral("VLOCAL_ANA"), QStringLiteral("ana-1")), QString());

        servicos.changePassword(QStringLiteral("VLOCAL_ANA"), QStringLiteral("ana-2"));
        // The old password is refused once it has been changed through the services.
        QVERIFY(entra(QStringLiteral("VLOCAL_ANA"), QStringLiteral("ana-1")).startsWith(incorreta));
        QCOMPARE(entra(QStringLiteral("VLOCAL_ANA"), QStringLiteral("ana-2")), QString());

        servicos.deleteUser(QStringLiteral("VLOCAL_ANA"));
        // A deleted user can no longer log in.
        QVERIFY(entra(QStringLiteral("VLOCAL_ANA"), QStringLiteral("ana-2")).startsWith(incorreta));
        // None of this reached the users of the server.
        const auto doServidor = db::Services(testdb::server(), QStringLiteral("SYSDBA"), testdb::password()).users();
        for (const db::UserInfo &u : doServidor) {
            QVERIFY2(!u.name.startsWith(QLatin1String("VLOCAL_")), qPrintable(u.name));
        }
    }

    // A database file without users of its own (made before they were kept
    // in it) admits SYSDBA with the built-in password, the setting
    // VELTO_DEFAULT_PASSWORD when it is set, and only that.
    void singleWorkstationDatabaseWithoutUsersTakesTheBuiltInPassword()
    {
        const db::ConnectionParams antigo{QString(), m_dir.filePath(QStringLiteral("antigo.fdb")), QStringLiteral("SYSDBA"),
                                          QString(), 0};
        {
            db::Connection c;
            c.create(antigo); // no password: no users
            db::createSchema(c);
        }
        // Set before any attempt: with this variable set the built-in password is refused and only
        // its value admits SYSDBA.
        qputenv("VELTO_DEFAULT_PASSWORD", "outra-padrao");
        const auto entra = [&](const QString &senha) {
            TdmA dm;
            FakePrompt prompt;
            return iniciar(dm, {QString(), antigo.database, QStringLiteral("SYSDBA"), senha}, prompt);
        };
        // All attempts are made before the variable is cleared, so a failing check below cannot
        // leave it set for the later tests.
        const QString naoEntra = entra(QStringLiteral("plumbtree"));
        const QString entrou = entra(QStringLiteral("outra-padrao"));
        const QString naoEntraDepois = entra(QStringLiteral("qualquer"));
        qunsetenv("VELTO_DEFAULT_PASSWORD");
        QVERIFY2(naoEntra.startsWith(QStringLiteral("Usuário ou senha incorreta.")), qPrintable(naoEntra));
        QCOMPARE(entrou, QString());
        QVERIFY2(naoEntraDepois.startsWith(QStringLiteral("Usuário ou senha incorreta.")), qPrintable(naoEntraDepois));
        // SYSDBA is now the database's first user, with that password: the
        // built-in one of the moment no longer counts.
        QCOMPARE(entra(QStringLiteral("outra-padrao")), QString());
        QVERIFY(entra(QStringLiteral("plumbtree")).startsWith(QStringLiteral("Usuário ou senha incorreta.")));
        const auto usuarios = db::Services::forConnection(antigo).users();
        // Logging in created SYSDBA as the file's only user.
        QCOMPARE(usuarios.size(), 1);
        QCOMPARE(usuarios.first().name, QStringLiteral("SYSDBA"));
    }

    // The user administration may add the first user of such a database:
    // SYSDBA keeps his place beside him, with the built-in password.
    void singleWorkstationFirstUserAddedKeepsSysdba()
    {
        const db::ConnectionParams banco{QString(), m_dir.filePath(QStringLiteral("sem-usuarios.fdb")),
                                         QStringLiteral("SYSDBA"), QString(), 0};
        {
            db::Connection c;
            c.create(banco);
            db::createSchema(c);
        }
        // The first user is added to a file that had none; SYSDBA is kept beside him with the
        // built-in password.
        db::Services::forConnection(banco).addUser({QStringLiteral("VLOCAL_PRIMEIRO"), {}, {}, {}, false},
                                                   QStringLiteral("primeiro-1"));
        {
            db::Connection sysdba;
            // SYSDBA still opens with the built-in password, and adds the new user's seller row
            // and rights.
            sysdba.open({QString(), banco.database, QStringLiteral("SYSDBA"), SenhaPadrao(), 0});
            novoVendedor(sysdba, QStringLiteral("VLOCAL_PRIMEIRO"));
            for (const char *t : {"VENDEDOR", "CONFIGURAR"}) {
                sysdba.execute(QStringLiteral("GRANT SELECT ON %1 TO VLOCAL_PRIMEIRO").arg(QString::fromLatin1(t)));
            }
        }
        // Both the new user and SYSDBA start, each with his own password.
        for (const auto &[usuario, senha] : {std::pair{"VLOCAL_PRIMEIRO", "primeiro-1"}, {"SYSDBA", "plumbtree"}}) {
            TdmA dm;
            FakePrompt prompt;
            QCOMPARE(iniciar(dm, {QString(), banco.database, QString::fromLatin1(usuario), QString::fromLatin1(senha)},
                             prompt),
                     QString());
        }
    }

    // The log-in learns every record set's columns without reading a row of
    // any table: the time it takes does not grow with the shop's history.
    void logInReadsNoRowOfTheTables()
    {
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        db::Connection &c = dm.Conexao();
        // Reads counted after log-in; building the record sets must not add any.
        const qint64 antes = linhasLidas(c);
        dm.CriarRegistros();
        QCOMPARE(linhasLidas(c), antes);
        // The record sets still learned their fields.
        QVERIFY(dm.cdsVendedor->fieldCount() > 0 && dm.cdsMovimento->fieldCount() > 0);
        // The count does see a statement that reads the sellers.
        c.query(QStringLiteral("SELECT ID FROM VENDEDOR"));
        QVERIFY(linhasLidas(c) > antes);
    }

    // Opened empty, every record set of the data module has the fields a
    // run of its statement gives (with the data module's rules on them), is
    // active with no row, takes a new row, and keeps its fields when the
    // same statement then runs.
    void fieldsOfAnEmptyOpenAreThoseOfARun()
    {
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        for (const Consulta &c : consultas()) {
            // Each statement's record set is opened with the statement's empty form, which must
            // leave it browsing with no row.
            RecordSet &rs = dm.registro(QString::fromLatin1(c.nome));
            rs.commandText = c.vazia();
            rs.openEmpty();
            QVERIFY2(rs.state() == DataState::Browse && rs.isEmpty() && rs.eof(), c.nome);
            const QStringList descritos = campos(rs);
            rs.append();
            QCOMPARE(rs.state(), DataState::Insert);
            rs.cancel();
            // The first field's address is kept to check that the following run reuses the same
            // field objects.
            const Field *primeiro = &rs.field(0);
            rs.open();
            QVERIFY2(&rs.field(0) == primeiro, c.nome);
            // With the fields cleared, the next run builds them afresh from the statement, and
            // they must match the ones the empty open gave.
            rs.clearFields();
            rs.open();
            QCOMPARE(campos(rs), descritos);
        }
    }

    // Without the configuration row every value is empty, and the program starts.
    void missingConfigurationRow()
    {
        // The row the other tests read is deleted, so this test comes last among the slots.
        m_admin.execute(QStringLiteral("DELETE FROM CONFIGURAR"));
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        QVERIFY(dm.config.NomeBanca.isEmpty());
        QCOMPARE(dm.sessao.VersaoBancoDados, 0);
        QVERIFY(!dm.config.Expurgo);
        // An empty configuration still yields the default documents folder.
        QVERIFY(dm.config.PastaDocumentos.endsWith(QStringLiteral("/Velto/")));
        QCOMPARE(dm.sessao.Data, m_admin.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate());
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
