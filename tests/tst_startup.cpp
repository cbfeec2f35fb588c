#include "TestDb.h"

#include "data/A.h"
#include "data/Proc.h"
#include "data/Prompt.h"
#include "db/DbError.h"
#include "db/Services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the log-in window like a person would: sees the proposed values,
// then types its own or cancels.
class FakeLogin : public LoginUi
{
public:
    LoginValores visto;
    std::optional<LoginValores> digitar;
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

const QString kSemVendedor = QStringLiteral("VSTART_SEMVEND");
const QString kOutro = QStringLiteral("VSTART_OUTRO");

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    db::Connection m_admin;
    QTemporaryDir m_dir;

    LoginValores valores(const QString &usuario = QStringLiteral("SYSDBA"), const QString &senha = QString())
    {
        return {testdb::server(), m_params.database, usuario, senha.isEmpty() ? testdb::password() : senha};
    }

    // Runs the start-up with the given typed values; returns the error text, if any.
    QString iniciar(TdmA &dm, const LoginValores &digitado, FakePrompt &prompt)
    {
        FakeLogin login;
        login.digitar = digitado;
        try {
            if (!dm.DataModuleCreate(login, prompt, m_dir.filePath(QStringLiteral("nenhum.ini")))) {
                return QStringLiteral("cancelado");
            }
        } catch (const Erro &e) {
            return e.message();
        }
        return QString();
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
        qunsetenv("VELTO_DEFAULT_PASSWORD");
        m_params = testdb::createDatabase(QStringLiteral("tst_startup"));
        m_admin.open(m_params);
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        for (const QString &u : {kSemVendedor, kOutro}) {
            dropUser(s, u);
            s.addUser({u, {}, {}, {}, false}, QStringLiteral("senha1"));
        }
        m_admin.execute(QStringLiteral("INSERT INTO VENDEDOR (NOME, UF, ATIVO, NASCIMENTO, CADASTRO, PAGAMENTO, "
                                       "COMISSAO) VALUES (:NOME, 'SP', 'S', CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, 0)"),
                        {{"NOME", kOutro}});
        for (const char *t : {"VENDEDOR", "CONFIGURAR"}) {
            for (const QString &u : {kSemVendedor, kOutro}) {
                m_admin.execute(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QString::fromLatin1(t), u));
            }
        }
    }

    void cleanupTestCase()
    {
        m_admin.dropDatabase();
        db::Services s(testdb::server(), QStringLiteral("SYSDBA"), testdb::password());
        dropUser(s, kSemVendedor);
        dropUser(s, kOutro);
    }

    void withoutIniTheDefaultsAreProposed()
    {
        TdmA dm;
        FakeLogin login;
        FakePrompt prompt;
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
        QTest::newRow("unknown host") << "no-such-host.invalid" << file << testdb::password()
                                      << "Servidor não encontrado.\n\n\n" << "Unable to complete network request";
        QTest::newRow("unknown host in the database")
            << "" << "no-such-host.invalid:" + file << testdb::password()
            << "Servidor não encontrado.\nno-such-host.invalid\n\n" << "Failed to locate host machine.";
        QTest::newRow("wrong path") << testdb::server() << "/nao/existe/velto.fdb" << testdb::password()
                                    << "Banco de dados não encontrado.\n/nao/existe/velto.fdb\n\n"
                                    << "I/O error during \"open\" operation";
        QTest::newRow("wrong path after the server") << "" << testdb::server() + ":/nao/existe.fdb" << testdb::password()
                                                     << "Banco de dados não encontrado.\n/nao/existe.fdb\n\n"
                                                     << "Error while trying to open file";
        QTest::newRow("wrong password") << testdb::server() << file << "errada"
                                        << "Usuário ou senha incorreta.\n\nYour user name and password are not defined."
                                        << "";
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
        QVERIFY2(erro.startsWith(inicio), qPrintable(erro));
        QVERIFY2(erro.contains(driver), qPrintable(erro));
        QVERIFY(!dm.Conexao().isOpen());
    }

    void userWithoutSellerCannotStart()
    {
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(kSemVendedor.toLower(), QStringLiteral("senha1")), prompt),
                 kSemVendedor + QStringLiteral("\n\nVendedor não cadastrado"));
        QVERIFY(!dm.Conexao().isOpen());
    }

    void lowerCaseUserIsUpperCased()
    {
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(kOutro.toLower(), QStringLiteral("senha1")), prompt), QString());
        QCOMPARE(dm.Usuario, kOutro);
        QCOMPARE(dm.VendedorID, m_admin.scalar(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = :N"),
                                               {{"N", kOutro}}).toInt());
        QCOMPARE(dm.Conexao().scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")).toString().trimmed(),
                 kOutro);
        QVERIFY(prompt.caixas.isEmpty());
    }

    void configurationIsLoaded()
    {
        m_admin.execute(QStringLiteral(
            "UPDATE CONFIGURAR SET NOME_BANCA = 'Banca da Praça', EMAIL = 'banca@x.example', SERVIDOR_SMTP = 'smtp.x', "
            "LOGIN = 'l', SENHA = :SENHA, PORTA = '587', SSL = '1', PASTA_DOCUMENTOS = '  ', PASTA_CAPA = '/capas', "
            "FECHAR_NOTA = 'S', FECHAR_CE = 'N', DICAS = 'N', VERSAO_BANCO_DADOS = 7 WHERE ID = 1"),
            {{"SENHA", QString::fromLatin1(QStringLiteral("sénha").toUtf8().toBase64())}});
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        QCOMPARE(dm.NomeBanca, QStringLiteral("Banca da Praça"));
        QCOMPARE(dm.ServidorSMTPSenha, QStringLiteral("sénha"));
        QCOMPARE(dm.Porta, QStringLiteral("587"));
        QCOMPARE(dm.SSL, QStringLiteral("1"));
        QCOMPARE(dm.PastaDocumentos, PastaMeusDocumentos() + QStringLiteral("/Velto/"));
        QCOMPARE(dm.PastaCapa, QStringLiteral("/capas"));
        QVERIFY(dm.FecharNota && !dm.FecharCE && !dm.Dicas && !dm.Expurgo);
        QCOMPARE(dm.VersaoBancoDados, 7);
        const QDate hoje = m_admin.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
        QCOMPARE(dm.Data, hoje);
        QCOMPARE(dm.Lancamento, hoje);
        QCOMPARE(dm.Recolhimento, hoje);
        QCOMPARE(dm.Item, 0);
        QVERIFY(!dm.RetornarJanelaAnterior);

        // A password that is not Base64 leaves the SMTP password empty.
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET SENHA = '***', PASTA_DOCUMENTOS = '/docs/' WHERE ID = 1"));
        dm.CarregarConfiguracao();
        QCOMPARE(dm.ServidorSMTPSenha, QString());
        QCOMPARE(dm.PastaDocumentos, QStringLiteral("/docs/"));

        // The administrator is attached; the program itself is not counted.
        QCOMPARE(dm.ConexaoAtiva(), 1);
    }

    // Maintenance needs everyone else out of this database; users of other
    // databases on the same server are no concern of it.
    void activeConnectionsAreThisDatabasesOtherUsers()
    {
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
            QCOMPARE(dm.ConexaoAtiva(), 2);
        }
        QCOMPARE(dm.ConexaoAtiva(), 1);
        // Maintenance closes the program's connection before counting.
        dm.Conexao().close();
        QCOMPARE(dm.ConexaoAtiva(), 1);
        naOutra2.close();
        naOutra1.dropDatabase();
    }

    void purgeMode()
    {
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
            QCOMPARE(iniciar(dm, valores(kOutro, QStringLiteral("senha1")), prompt),
                     QStringLiteral("Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
                                    "arquivo, configurar sistema, clique de direita e expurgo"));
            QVERIFY(prompt.caixas.isEmpty());
            QVERIFY(!dm.Conexao().isOpen());
        }
        m_admin.execute(QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = 'N' WHERE ID = 1"));
    }

    // Without the configuration row every value is empty, and the program starts.
    void missingConfigurationRow()
    {
        m_admin.execute(QStringLiteral("DELETE FROM CONFIGURAR"));
        TdmA dm;
        FakePrompt prompt;
        QCOMPARE(iniciar(dm, valores(), prompt), QString());
        QVERIFY(dm.NomeBanca.isEmpty());
        QCOMPARE(dm.VersaoBancoDados, 0);
        QVERIFY(!dm.Expurgo);
        QVERIFY(dm.PastaDocumentos.endsWith(QStringLiteral("/Velto/")));
        QCOMPARE(dm.Data, m_admin.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate());
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
