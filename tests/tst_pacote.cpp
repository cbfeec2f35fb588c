// The Debian package as a user gets it: built with cpack from this build,
// unpacked with dpkg -x into a scratch root, its control fields, its files,
// its menu entry, and the installed velto-db run from there.

#include "data/Ini.h"
#include "db/Connection.h"
#include "db/LocalLogin.h"
#include "db/Schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one finished process: its exit code and both output streams, each decoded as UTF-8.
struct Saida {
    // Stays -1 whenever the process did not end normally, so a check for 0 fails for a crash or a
    // kill too.
    int codigo = -1;
    QString out;
    QString err;
};

// Runs a program to the end and collects its output; the environment defaults to this process's
// own, while veltoDbInstalado passes one without the ISC_ variables.
Saida rodar(const QString &programa, const QStringList &args,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(programa, args);
    // Waits up to 600000 ms, ten minutes, which leaves room for cpack to build the package; past
    // that the process is killed and reaped, so its output can still be read.
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
    }
    // Both streams are read only after the process has ended, so they are complete; an abnormal
    // exit, including the kill above, reports -1 instead of exitCode.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Each slot relies on the package that initTestCase builds and unpacks once into m_deb, m_raiz and
// m_arquivos, so they all depend on that setup succeeding first.
class TstPacote : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the built .deb inside the scratch directory m_dir.
    QString m_deb;
    // Scratch root that dpkg -x extracts the package's files into, without installing it.
    QString m_raiz;
    QStringList m_arquivos; // every file of the package, relative to its root

    QString campo(const QString &nome)
    {
        // Asks dpkg-deb -f for a single control field; the output is trimmed to drop its trailing
        // newline, and an absent field gives an empty string.
        return rodar(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, nome}).out.trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // cpack reads this build's configuration, whose path is fixed at compile time, and writes
        // the DEB under m_dir through -B.
        const Saida cpack = rodar(QStringLiteral("cpack"),
                                  {QStringLiteral("--config"), QStringLiteral(VELTO_CPACK_CONFIG), QStringLiteral("-G"),
                                   QStringLiteral("DEB"), QStringLiteral("-B"), m_dir.path()});
        QVERIFY2(cpack.codigo == 0, qPrintable(cpack.out + cpack.err));
        // The expected name is velto_<VELTO_VERSION>_amd64.deb; if cpack names it otherwise, the
        // next check fails and shows cpack's output.
        m_deb = m_dir.filePath(QStringLiteral("velto_" VELTO_VERSION "_amd64.deb"));
        QVERIFY2(QFileInfo::exists(m_deb), qPrintable(cpack.out));
        m_raiz = m_dir.filePath(QStringLiteral("raiz"));
        const Saida x = rodar(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_raiz});
        QVERIFY2(x.codigo == 0, qPrintable(x.err));
        // Hidden files are listed too, so a stray dotfile in the package is caught by the
        // placement check in arquivos; directories themselves are not listed.
        QDirIterator it(m_raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            m_arquivos << QDir(m_raiz).relativeFilePath(it.next());
        }
        m_arquivos.sort();
    }

    void controle()
    {
        QCOMPARE(campo(QStringLiteral("Package")), QStringLiteral("velto"));
        QCOMPARE(campo(QStringLiteral("Version")), QStringLiteral(VELTO_VERSION));
        QCOMPARE(campo(QStringLiteral("Architecture")), QStringLiteral("amd64"));
        // What the programs link, and what they load at run time (the
        // embedded engine, Qt's Portuguese texts, the reports' fonts).
        const QStringList depende = campo(QStringLiteral("Depends")).split(QStringLiteral(", "));
        for (const char *pacote :
             {"libqt6widgets6", "libqt6printsupport6", "libqt6gui6", "libfbclient2", "libcurl4", "libssl3",
              "firebird3.0-server-core", "qt6-translations-l10n", "fonts-dejavu-core", "fonts-liberation2"}) {
            // Depends entries may carry a version, such as "libssl3 (>= 3.0)", so a match is
            // either the bare name or the name followed by a space; in an alternative like "a |
            // b", only a is matched.
            const bool tem = std::any_of(depende.begin(), depende.end(), [&](const QString &d) {
                return d == QLatin1String(pacote) || d.startsWith(QLatin1String(pacote) + u' ');
            });
            QVERIFY2(tem,
                     qPrintable(QStringLiteral("%1 fora de Depends: %2").arg(QLatin1String(pacote), depende.join(u','))));
        }
    }

    void arquivos()
    {
        // The programs, the menu entry with its icons, the example settings
        // and every help page; nothing outside the places Debian expects.
        QStringList esperados = {
            QStringLiteral("usr/bin/velto"),
            QStringLiteral("usr/bin/velto-db"),
            QStringLiteral("usr/share/applications/velto.desktop"),
            QStringLiteral("usr/share/icons/hicolor/48x48/apps/velto.png"),
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/velto.svg"),
            QStringLiteral("usr/share/velto/Velto.ini.example"),
            QStringLiteral("usr/share/doc/velto/copyright"),
        };
        // The help pages come from the source help directory, so every page there must be in the
        // package; index.html is required so that an empty directory cannot pass.
        const QDir ajuda(QStringLiteral(VELTO_AJUDA_DIR));
        const QStringList paginas = ajuda.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(paginas.contains(QStringLiteral("index.html")));
        for (const QString &p : paginas) {
            esperados << QStringLiteral("usr/share/velto/ajuda/") + p;
        }
        for (const QString &e : esperados) {
            QVERIFY2(m_arquivos.contains(e), qPrintable(e + QStringLiteral(" não está no pacote")));
        }
        // Every packaged file must lie under one of these prefixes; the "usr/bin/velto" prefix
        // admits both velto and velto-db.
        for (const QString &a : m_arquivos) {
            const bool lugar = a.startsWith(QLatin1String("usr/bin/velto")) || a.startsWith(QLatin1String("usr/share/velto/"))
                               || a == QLatin1String("usr/share/applications/velto.desktop")
                               || a.startsWith(QLatin1String("usr/share/icons/hicolor/"))
                               || a.startsWith(QLatin1String("usr/share/doc/velto/"));
            QVERIFY2(lugar, qPrintable(a + QStringLiteral(" fora do lugar")));
        }
        for (const char *programa : {"usr/bin/velto", "usr/bin/velto-db"}) {
            QVERIFY(QFileInfo(QDir(m_raiz).filePath(QLatin1String(programa))).isExecutable());
        }
        // The example is a working file: it reads as the program reads it.
        const QString exemplo = QDir(m_raiz).filePath(QStringLiteral("usr/share/velto/Velto.ini.example"));
        QCOMPARE(LerIni(exemplo, QStringLiteral("FB"), QStringLiteral("Server"), QString()), QStringLiteral("192.168.0.10"));
        QCOMPARE(LerIni(exemplo, QStringLiteral("FB"), QStringLiteral("Database"), QString()), QStringLiteral("VELTO"));
        // This read passes a default and expects it back, which holds when the example sets no
        // Password under FB.
        QCOMPARE(LerIni(exemplo, QStringLiteral("FB"), QStringLiteral("Password"), QStringLiteral("nenhuma")),
                 QStringLiteral("nenhuma"));
    }

    void entradaDoMenu()
    {
        const QString desktop = QDir(m_raiz).filePath(QStringLiteral("usr/share/applications/velto.desktop"));
        const Saida v = rodar(QStringLiteral("desktop-file-validate"), {desktop});
        // The validator must exit with 0 and print nothing, so warnings fail the test just as
        // errors do.
        QVERIFY2(v.codigo == 0 && v.out.trimmed().isEmpty() && v.err.trimmed().isEmpty(), qPrintable(v.out + v.err));
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Whole lines are compared exactly, so a key written with spaces around "=" does not
        // satisfy the checks below.
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
        for (const char *linha : {"Exec=velto", "Icon=velto", "Terminal=false", "Name=Velto", "Type=Application"}) {
            QVERIFY2(linhas.contains(QString::fromUtf8(linha)), linha);
        }
        // Its name and comment are Portuguese.
        QVERIFY(linhas.contains(QStringLiteral("GenericName=Gestão de banca de jornais")));
        QVERIFY(std::any_of(linhas.begin(), linhas.end(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Comment=Catálogo")); }));
    }

    void veltoDbInstalado()
    {
        const QString veltoDb = QDir(m_raiz).filePath(QStringLiteral("usr/bin/velto-db"));
        const Saida ajuda = rodar(veltoDb, {QStringLiteral("--help")});
        QCOMPARE(ajuda.codigo, 0);
        // The help must exit with 0 and name the three subcommands in this order.
        QVERIFY2(ajuda.out.contains(QStringLiteral("create, upgrade, demo")), qPrintable(ajuda.out));

        // A single-workstation database made by the installed command, with
        // the built-in password as a nightly job without settings would.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With ISC_USER and ISC_PASSWORD removed, velto-db cannot take credentials from the
        // environment; the connection below then opens the file with db::defaultPassword().
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        // The database lives in m_dir, so it goes away with the scratch directory.
        const QString banco = m_dir.filePath(QStringLiteral("loja.fdb"));
        const Saida criar = rodar(veltoDb, {QStringLiteral("create"), QStringLiteral("--database"), banco}, env);
        QVERIFY2(criar.codigo == 0, qPrintable(criar.err));
        QVERIFY2(criar.out.contains(QStringLiteral("Banco criado, versão %1").arg(db::latestSchemaVersion())),
                 qPrintable(criar.out));
        db::ConnectionParams p;
        p.database = banco;
        p.user = QStringLiteral("SYSDBA");
        p.password = db::defaultPassword();
        db::Connection c;
        c.open(p);
        // The new file must be at the latest schema version, the same number that the create
        // message printed.
        QCOMPARE(db::schemaVersion(c), db::latestSchemaVersion());
        c.close();
        // A second create never touches the existing file.
        const Saida outra = rodar(veltoDb, {QStringLiteral("create"), QStringLiteral("--database"), banco}, env);
        // A second create on the same path must fail and report "já existe" on stderr.
        QVERIFY(outra.codigo != 0);
        QVERIFY2(outra.err.contains(QStringLiteral("já existe")), qPrintable(outra.err));
    }
};

// No GUI application object is needed, since every check runs command-line tools or reads files.
QTEST_GUILESS_MAIN(TstPacote)
#include "tst_pacote.moc"
