// The first run of a user without Velto.ini: the choice between a database on
// this computer (made now, empty or with the demonstration data) and a server,
// written to the user's own Velto.ini, and the log-in that follows with it.

#include "TestDb.h"
#include "Janela.h"

#include "app/PrimeiroUso.h"
#include "data/ModuloDados.h"
#include "data/Ini.h"
#include "base/Progresso.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LocalLogin.h"
#include "db/Schema.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The log-in window as a user meets it: keeps what it proposes, types a
// password over the proposed one when given, and logs in or cancels.
class Proposta : public LoginUi
{
public:
    LoginValores visto;
    QString senha;
    bool entrar = true;
    bool mostrar(LoginValores &valores) override
    {
        visto = valores;
        if (!senha.isEmpty()) {
            valores.senha = senha;
        }
        return entrar;
    }
};

// A progress whose "Cancelar" is pressed at its n-th step.
class CancelaNoPasso : public ui::Progresso
{
public:
    explicit CancelaNoPasso(int n) : m_n(n) {}
    bool passo(int, const QString &) override { return --m_n > 0; }

private:
    int m_n;
};

template <typename T>
T *filho(QWidget &janela, const char *nome)
{
    T *w = janela.findChild<T *>(QString::fromLatin1(nome));
    if (!w) {
        qFatal("sem %s", nome);
    }
    return w;
}

qint64 produtos(const QString &banco, const QString &senha)
{
    db::ConnectionParams p;
    p.database = banco;
    p.user = QStringLiteral("SYSDBA");
    p.password = senha;
    db::Connection c;
    c.open(p);
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).toLongLong();
}

} // namespace

class TstPrimeiroUso : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A user's folders, with an accented name as real ones have.
    QString ini(const QString &caso) { return m_dir.filePath(caso + QStringLiteral("/configuração/Velto/Velto.ini")); }
    QString banco(const QString &caso) { return m_dir.filePath(caso + QStringLiteral("/dados de joão/Velto/velto.fdb")); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { ui::setFabricaProgresso({}); }

    void bancoNesteComputador_data()
    {
        QTest::addColumn<bool>("demonstracao");
        QTest::addColumn<QString>("senha");
        QTest::newRow("vazio, senha padrão") << false << QString();
        QTest::newRow("demonstração, senha própria") << true << QStringLiteral("Banca#2026");
    }
    void bancoNesteComputador()
    {
        QFETCH(bool, demonstracao);
        QFETCH(QString, senha);
        const QString caso = QString::fromLatin1(QTest::currentDataTag()).left(5);
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, ini(caso), banco(caso));
        QVERIFY(testdb::ativar(janela));
        QVERIFY(filho<QRadioButton>(janela, "rbLocal")->isChecked());
        QVERIFY(!filho<QCheckBox>(janela, "cbDemonstracao")->isChecked());
        QVERIFY(filho<QLabel>(janela, "lBanco")->text().contains(banco(caso)));
        filho<QCheckBox>(janela, "cbDemonstracao")->setChecked(demonstracao);
        QTest::keyClicks(filho<QLineEdit>(janela, "eSenha"), senha);
        QTest::keyClicks(filho<QLineEdit>(janela, "eConfirmar"), senha);
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QVERIFY2(prompt.vistas.isEmpty(), qPrintable(prompt.vistas.join(u'\n')));
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QCOMPARE(janela.ini(), ini(caso));
        QCOMPARE(janela.senha(), senha);

        // The database has the whole structure, and the demonstration only when asked.
        const QString usada = senha.isEmpty() ? SenhaPadrao() : senha;
        QCOMPARE(produtos(banco(caso), usada) > 0, demonstracao);
        if (!senha.isEmpty()) {
            db::ConnectionParams p;
            p.database = banco(caso);
            p.user = QStringLiteral("SYSDBA");
            p.password = SenhaPadrao();
            QVERIFY_THROWS_EXCEPTION(db::DbError, db::checkLocalLogin(p));
        }

        // The log-in follows with the file written: it proposes this
        // database on this computer, and the shop opens.
        TdmA dm;
        Proposta login;
        login.senha = senha; // typed over the proposed one, when it is his own
        QVERIFY(dm.DataModuleCreate(login, prompt, janela.ini()));
        QCOMPARE(login.visto.servidor, QString());
        QCOMPARE(login.visto.bancoDados, banco(caso));
        QCOMPARE(login.visto.usuario, QStringLiteral("SYSDBA"));
        // With his own password the built-in one is not proposed: it would fail.
        QCOMPARE(login.visto.senha, senha.isEmpty() ? SenhaPadrao() : QString());
        QVERIFY(dm.Conexao().isOpen());
        QVERIFY(dm.sessao.VendedorID > 0);
        QCOMPARE(dm.sessao.VersaoBancoDados, db::latestSchemaVersion());
    }

    void senhasDiferentes()
    {
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, ini(QStringLiteral("dif")), banco(QStringLiteral("dif")));
        QVERIFY(testdb::ativar(janela));
        QTest::keyClicks(filho<QLineEdit>(janela, "eSenha"), QStringLiteral("abc"));
        QTest::keyClicks(filho<QLineEdit>(janela, "eConfirmar"), QStringLiteral("abd"));
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QCOMPARE(prompt.vistas, QStringList{QStringLiteral("Erro|As senhas digitadas não são iguais.")});
        QVERIFY(janela.isVisible());
        QVERIFY(filho<QLineEdit>(janela, "eSenha")->text().isEmpty());
        QVERIFY(!QFileInfo::exists(banco(QStringLiteral("dif"))));
        QVERIFY(!QFileInfo::exists(ini(QStringLiteral("dif"))));
    }

    void cancelarNaCriacao()
    {
        // "Cancelar" while the demonstration is being made: nothing is kept,
        // and the choice stays open for another try.
        int passos = 0;
        ui::setFabricaProgresso([&](const QString &, int) {
            ++passos;
            return std::make_unique<CancelaNoPasso>(6);
        });
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, ini(QStringLiteral("canc")), banco(QStringLiteral("canc")));
        QVERIFY(testdb::ativar(janela));
        filho<QCheckBox>(janela, "cbDemonstracao")->setChecked(true);
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QCOMPARE(passos, 1);
        QVERIFY2(prompt.vistas.isEmpty(), qPrintable(prompt.vistas.join(u'\n')));
        QVERIFY(janela.isVisible());
        QVERIFY(!QFileInfo::exists(banco(QStringLiteral("canc"))));
        QVERIFY(!QFileInfo::exists(ini(QStringLiteral("canc"))));

        // The second try goes through.
        ui::setFabricaProgresso({});
        filho<QCheckBox>(janela, "cbDemonstracao")->setChecked(false);
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QCOMPARE(produtos(banco(QStringLiteral("canc")), SenhaPadrao()), 0);
    }

    void bancoQueJaExiste()
    {
        // A database file of an earlier install is used as it is.
        const QString b = banco(QStringLiteral("exis"));
        QVERIFY(QDir().mkpath(QFileInfo(b).absolutePath()));
        QFile f(b);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dados da banca");
        f.close();
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, ini(QStringLiteral("exis")), b);
        QVERIFY(testdb::ativar(janela));
        QVERIFY(filho<QLabel>(janela, "lBanco")->text().startsWith(QStringLiteral("Usar o banco de dados que já existe")));
        QVERIFY(!filho<QCheckBox>(janela, "cbDemonstracao")->isVisible());
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("dados da banca"));
        QCOMPARE(LerIni(janela.ini(), QStringLiteral("FB"), QStringLiteral("Database"), QString()), b);
    }

    void servidor()
    {
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, ini(QStringLiteral("serv")), banco(QStringLiteral("serv")));
        QVERIFY(testdb::ativar(janela));
        auto *ok = filho<QPushButton>(janela, "bOK");
        auto *eServidor = filho<QLineEdit>(janela, "eServidor");
        QVERIFY(!eServidor->isEnabled()); // the server's fields belong to the other choice
        QTest::mouseClick(filho<QRadioButton>(janela, "rbServidor"), Qt::LeftButton);
        QVERIFY(eServidor->isEnabled());
        QVERIFY(!filho<QCheckBox>(janela, "cbDemonstracao")->isEnabled());
        QVERIFY(!ok->isEnabled()); // no server named yet
        QTest::keyClicks(eServidor, QStringLiteral("192.168.0.10/3051"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(janela.result(), int(QDialog::Accepted));
        QVERIFY(!QFileInfo::exists(banco(QStringLiteral("serv"))));

        TdmA dm;
        testdb::Respostas p2;
        Proposta cancela;
        cancela.entrar = false;
        QVERIFY(!dm.DataModuleCreate(cancela, p2, janela.ini()));
        QCOMPARE(cancela.visto.servidor, QStringLiteral("192.168.0.10/3051"));
        QCOMPARE(cancela.visto.bancoDados, QStringLiteral("VELTO"));
        QCOMPARE(cancela.visto.senha, SenhaPadrao()); // never written to the file
    }

    void iniQueNaoSeGrava()
    {
        // The user's settings folder cannot be made (a file is in the way):
        // the reason is shown and the dialog stays.
        QFile bloqueio(m_dir.filePath(QStringLiteral("bloqueio")));
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        testdb::Respostas prompt;
        TfPrimeiroUso janela(prompt, bloqueio.fileName() + QStringLiteral("/Velto/Velto.ini"), banco(QStringLiteral("bloq")));
        QVERIFY(testdb::ativar(janela));
        QTest::mouseClick(filho<QRadioButton>(janela, "rbServidor"), Qt::LeftButton);
        QTest::keyClicks(filho<QLineEdit>(janela, "eServidor"), QStringLiteral("servidor"));
        QTest::mouseClick(filho<QPushButton>(janela, "bOK"), Qt::LeftButton);
        QCOMPARE(prompt.vistas.size(), 1);
        QVERIFY2(prompt.vistas[0].startsWith(QStringLiteral("Erro|Não foi possível criar a pasta:")),
                 qPrintable(prompt.vistas[0]));
        QVERIFY(janela.isVisible());
    }

    void ondeProcura()
    {
        // Beside the program first, then the user's own file, the computer's
        // and the installed one; the first run writes the user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg-config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg-data"))));
        const QString usuario = m_dir.filePath(QStringLiteral("xdg-config/Velto/Velto.ini"));
        QCOMPARE(pastas::iniDoUsuario(), usuario);
        QCOMPARE(pastas::bancoLocal(), m_dir.filePath(QStringLiteral("xdg-data/Velto/velto.fdb")));
        const QString programa = QCoreApplication::applicationDirPath();
        QCOMPARE(pastas::locaisIni(),
                 (QStringList{programa + QStringLiteral("/Velto.ini"), usuario, QStringLiteral("/etc/velto/Velto.ini"),
                              QDir::cleanPath(programa + QStringLiteral("/../share/velto/Velto.ini"))}));
        if (QFileInfo::exists(pastas::locaisIni()[0]) || QFileInfo::exists(QStringLiteral("/etc/velto/Velto.ini"))) {
            QSKIP("este computador já tem um Velto.ini antes do do usuário");
        }
        QVERIFY(pastas::encontrarIni().isEmpty() || pastas::encontrarIni() == pastas::locaisIni()[3]);
        EscreverIni(usuario, QStringLiteral("FB"), {{QStringLiteral("Database"), QStringLiteral("/dados/joão.fdb")}});
        QCOMPARE(pastas::encontrarIni(), usuario);
        QCOMPARE(LerIni(usuario, QStringLiteral("fb"), QStringLiteral("DATABASE"), QString()),
                 QStringLiteral("/dados/joão.fdb"));
    }
};

QTEST_MAIN(TstPrimeiroUso)
#include "tst_primeirouso.moc"
