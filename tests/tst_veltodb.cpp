/*
 * Tests the velto-db command by running it as a separate process through the testdb helpers and
 * checking its exit code, standard output and standard error. Where a command should change a
 * database, the test then opens that database with db::Connection to confirm the effect. The
 * checks cover bad arguments, create and upgrade on a server, owner-only backup files, readable
 * failure messages, backup and restore with --verify and --replace, where a backup is written, and
 * the consistency of the demonstration data. Server databases come from testdb::params and are
 * dropped before use so reruns start clean; local files live in QTemporaryDir folders.
 */
#include "TestDb.h"
#include "VeltoDb.h"

#include "base/Currency.h"
#include "db/DbError.h"
#include "db/LocalLogin.h"
#include "db/Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = testdb::ExecucaoVeltoDb;

// Without a password unless one is given: the command's own defaults.
Run veltoDb(const QStringList &args, const QString &password = QString())
{
    // Uses the helper without a working folder; backupIsWrittenHere calls testdb::veltoDb directly
    // when it needs to choose the folder the command runs in.
    return testdb::veltoDb(args, password);
}

} // namespace

// Qt Test suite: every private slot is a test, and a slot ending in _data supplies the rows its
// namesake runs once each.
class TstVeltoDb : public QObject
{
    Q_OBJECT

private slots:
    void badArguments_data()
    {
        // args is the whole command line given to velto-db; message only has to appear somewhere
        // in its standard error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "informe um comando";
        // A database path is supplied so that the error comes from the unknown command rather than
        // from a missing --database.
        QTest::newRow("unknown command") << QStringList{"apagar", "--database", "/tmp/x.fdb"} << "comando desconhecido";
        QTest::newRow("no database") << QStringList{"create"} << "informe --database";
        // The missing and the non-numeric value give the same expected text, so the message only
        // needs to name the option.
        QTest::newRow("scale missing") << QStringList{"demo", "--database", "/tmp/x.fdb"} << "--scale";
        QTest::newRow("scale not a number") << QStringList{"demo", "--database", "/tmp/x.fdb", "--scale", "dez"} << "--scale";
        // Zero years is rejected. A demo with no year history leaves --anos out entirely, as
        // demoDataIsConsistent does for its first row.
        QTest::newRow("no years") << QStringList{"demo", "--database", "/tmp/x.fdb", "--scale", "1", "--anos", "0"}
                                  << "--anos";
        QTest::newRow("years not a number")
            << QStringList{"demo", "--database", "/tmp/x.fdb", "--scale", "1", "--anos", "dez"} << "--anos";
        QTest::newRow("call missing") << QStringList{"export-settlement", "--database", "/tmp/x.fdb", "--file", "/tmp/x.csv"}
                                      << "--call";
        QTest::newRow("call not a number") << QStringList{"export-settlement",
                                                          "--database",
                                                          "/tmp/x.fdb",
                                                          "--call",
                                                          "cinco",
                                                          "--file",
                                                          "/tmp/x.csv"}
                                           << "--call";
        // export-settlement asks for --file with the same wording as backup and restore below.
        QTest::newRow("file missing") << QStringList{"export-settlement", "--database", "/tmp/x.fdb", "--call", "5"}
                                      << "informe --file";
        QTest::newRow("backup without file") << QStringList{"backup", "--database", "/tmp/x.fdb"} << "informe --file";
        QTest::newRow("restore without file") << QStringList{"restore", "--database", "/tmp/x.fdb"} << "informe --file";
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = veltoDb(args);
        // Any non-zero exit code passes; QVERIFY2 prints the full standard error when the expected
        // text is absent.
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void createOnTheServer()
    {
        // Dropped first so the create below starts from no database and cannot fail on a leftover
        // from an earlier run.
        const db::ConnectionParams p = testdb::params(QStringLiteral("tst_veltodb.fdb"));
        testdb::dropDatabase(p);
        const QString target = p.attachString();
        // The password goes to the helper instead of into the arguments; the upgrade below passes
        // it as --password, so both ways of giving it are used.
        Run r = veltoDb({"create", "--database", target}, testdb::password());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        {
            db::Connection c;
            c.open(p);
            QCOMPARE(db::schemaVersion(c), db::latestSchemaVersion());
        }
        r = veltoDb({"upgrade", "--database", target, "--password", testdb::password()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Upgrading a database that is already at the latest version succeeds and says so rather
        // than failing.
        QVERIFY(r.out.contains(QStringLiteral("já está na versão")));

        // Creating it again fails and leaves the existing database alone.
        r = veltoDb({"create", "--database", target}, testdb::password());
        QVERIFY(r.exitCode != 0);
        QVERIFY(!r.err.isEmpty());
        db::Connection c;
        c.open(p);
        // The schema version is read again to show that the refused create left the database as it
        // was.
        QCOMPARE(db::schemaVersion(c), db::latestSchemaVersion());
        c.dropDatabase();
    }

    // A backup of a database opened on this computer holds the whole shop:
    // it is readable by its owner only, like the database file.
    void localBackupIsOwnersOnly()
    {
        QTemporaryDir pasta;
        const QString banco = pasta.filePath(QStringLiteral("loja.fdb"));
        const QString copia = pasta.filePath(QStringLiteral("loja.fbk"));
        // A plain file path with no password: a database opened on this computer, using the
        // command's defaults.
        Run r = veltoDb({"create", "--database", banco}, QString());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = veltoDb({"backup", "--database", banco, "--file", copia}, QString());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Owner read must be set, and group and others must have neither read nor write; owner
        // write and execute are not checked.
        const QFileDevice::Permissions p = QFileInfo(copia).permissions();
        QVERIFY(p & QFileDevice::ReadOwner);
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    }

    void failuresSayWhy()
    {
        // A server path to a folder that does not exist; only the "velto-db: " prefix of the
        // message is required here.
        Run r = veltoDb({"create", "--database", testdb::server() + QStringLiteral(":/nao/existe/v.fdb")},
                        testdb::password());
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.startsWith(QStringLiteral("velto-db: ")), qPrintable(r.err));
        r = veltoDb({"upgrade", "--database", testdb::params(QStringLiteral("tst_veltodb.fdb")).attachString(), "--password",
                     "errada"});
        QVERIFY(r.exitCode != 0);
        // The whole message is compared after trimming, so it must be this one line and nothing
        // more.
        QCOMPARE(r.err.trimmed(), QStringLiteral("velto-db: Usuário ou senha incorreta."));
        // The password from a file, out of the process list.
        QTemporaryDir pasta;
        QFile senha(pasta.filePath(QStringLiteral("senha")));
        QVERIFY(senha.open(QIODevice::WriteOnly));
        // The password file ends with a newline; the create succeeding shows the newline is not
        // taken as part of the password.
        senha.write(testdb::password().toUtf8() + "\n");
        senha.close();
        const db::ConnectionParams p = testdb::params(QStringLiteral("tst_veltodb_senha.fdb"));
        testdb::dropDatabase(p);
        // An empty password to the helper, so the file is the only source of the password.
        r = veltoDb({"create", "--database", p.attachString(), "--password-file", senha.fileName()}, QString());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        testdb::dropDatabase(p);
    }

    // A nightly backup: verified by a restore, never over an existing file
    // unless asked; a restore that never replaces without being asked, and
    // leaves the database whole when the backup file is bad.
    void backupAndRestore()
    {
        const db::ConnectionParams p = testdb::createDatabase(QStringLiteral("tst_veltodb_bkp"));
        const QString banco = p.attachString();
        const QString fbk = testdb::dataDir() + QStringLiteral("/tst_veltodb.fbk");
        // A leftover backup from an earlier run would make the first backup fail with "já existe".
        QFile::remove(fbk);
        {
            db::Connection c;
            c.open(p);
            // Group 77 marks the data that the backup holds, so a restore from it can be
            // recognised later.
            c.execute(QStringLiteral("INSERT INTO GRUPO (CODIGO, NOME) VALUES (77, 'Gibis')"));
        }
        Run r = veltoDb({"backup", "--database", banco, "--file", fbk, "--verify"}, testdb::password());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("e verificado")), qPrintable(r.out));
        QVERIFY(QFile::exists(fbk));
        r = veltoDb({"backup", "--database", banco, "--file", fbk}, testdb::password());
        // The refusal to overwrite must exit with exactly 1, not just any non-zero code.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));
        r = veltoDb({"backup", "--database", banco, "--file", fbk, "--replace"}, testdb::password());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        // A verification that cannot restore fails the command.
        const QString obstaculo = p.database + QStringLiteral(".verificando");
        // A non-empty folder at the database path plus ".verificando" stands in the way of the
        // verifying restore, which must then fail the whole backup.
        QVERIFY(QDir().mkpath(obstaculo + QStringLiteral("/x")));
        r = veltoDb({"backup", "--database", banco, "--file", fbk, "--replace", "--verify"}, testdb::password());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("não pôde ser restaurado")), qPrintable(r.err));
        // Removed so the restores below are not blocked by it.
        QDir(obstaculo).removeRecursively();

        const db::ConnectionParams copia = testdb::params(QStringLiteral("tst_veltodb_copia.fdb"));
        testdb::dropDatabase(copia);
        r = veltoDb({"restore", "--file", fbk, "--database", copia.attachString()}, testdb::password());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Restoring onto the database just created is refused because --replace is not given.
        r = veltoDb({"restore", "--file", fbk, "--database", copia.attachString()}, testdb::password());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));

        // Half a backup file: refused, the database as it was.
        QFile inteiro(fbk);
        QVERIFY(inteiro.open(QIODevice::ReadOnly));
        const QByteArray dados = inteiro.readAll();
        // Keeps only the first half of the bytes: a 1,000,000-byte backup yields a 500,000-byte
        // file.
        const QString metade = testdb::gravarArquivo(testdb::dataDir() + QStringLiteral("/tst_veltodb_metade.fbk"),
                                                     dados.left(dados.size() / 2));
        {
            db::Connection c;
            c.open(copia);
            // Group 78 exists only after the backup, so it survives only if the failed restore
            // leaves the database alone.
            c.execute(QStringLiteral("INSERT INTO GRUPO (CODIGO, NOME) VALUES (78, 'Depois')"));
        }
        r = veltoDb({"restore", "--file", metade, "--database", copia.attachString(), "--replace"}, testdb::password());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("não foi alterado")), qPrintable(r.err));
        {
            db::Connection c;
            c.open(copia);
            // Both 77 and 78 present: the refused restore changed nothing.
            QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE CODIGO IN (77, 78)")).toInt(), 2);
        }
        r = veltoDb({"restore", "--file", fbk, "--database", copia.attachString(), "--replace"}, testdb::password());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        db::Connection c;
        c.open(copia);
        // The good restore brings back the backup's contents, which hold 77 but not 78, so the
        // count drops to 1.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO WHERE CODIGO IN (77, 78)")).toInt(), 1);
        c.dropDatabase();
        QFile::remove(fbk);
        QFile::remove(metade);
        testdb::dropDatabase(p);
    }

    // The backup is written by this computer: the file named is this
    // computer's (a relative name is in its working folder, not the
    // server's), and it never lands on a database, whichever one and
    // whatever --replace says.
    void backupIsWrittenHere()
    {
        // Each database gets table T with a single row, so a count of 1 afterwards shows it was
        // not overwritten.
        const auto novoBanco = [](const db::ConnectionParams &p) {
            testdb::dropDatabase(p);
            db::Connection c;
            c.create(p);
            c.execute(QStringLiteral("CREATE TABLE T (N INTEGER)"));
            c.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        };
        const auto linhas = [](db::Connection &c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(); };
        const db::ConnectionParams origem = testdb::params(QStringLiteral("tst_veltodb_origem.fdb"));
        const db::ConnectionParams outro = testdb::params(QStringLiteral("tst_veltodb_outro.fdb"));
        novoBanco(origem);
        novoBanco(outro);
        db::Connection sessao; // someone working on the other database
        sessao.open(outro);
        // The backup target is first the source's own database file and then the file of the other
        // database, which is open; both are refused even with --replace.
        for (const QString &alvo : {origem.database, outro.database}) {
            const Run r = veltoDb({"backup", "--database", origem.attachString(), "--file", alvo, "--replace"},
                                  testdb::password());
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("é um banco de dados")), qPrintable(r.err));
        }
        // The session opened before the backups still reads its one row.
        QCOMPARE(linhas(sessao), 1);
        sessao.close();
        {
            db::Connection c;
            c.open(origem);
            QCOMPARE(linhas(c), 1);
        }

        // A live database in the server's working folder under the name
        // given: a server writing the backup would put it there.
        QFile pid(QFileInfo(testdb::dataDir()).absolutePath() + QStringLiteral("/server.pid"));
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QString pastaServidor =
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(QString::fromLatin1(pid.readAll().trimmed()))).symLinkTarget();
        QVERIFY(!pastaServidor.isEmpty());
        const QString nome = QStringLiteral("tst_veltodb_relativo.fdb");
        db::ConnectionParams la = outro;
        // A live database named exactly like the relative backup name, in the server's working
        // folder, so a backup written by the server would overwrite it.
        la.database = pastaServidor + u'/' + nome;
        novoBanco(la);
        QTemporaryDir aqui;
        // Runs in the temporary folder, where the relative name must end up.
        Run r = testdb::veltoDb({"backup", "--database", origem.attachString(), "--file", nome}, testdb::password(),
                                aqui.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(aqui.filePath(nome)));
        {
            db::Connection c;
            c.open(la);
            // The database in the server's folder still has its row: the backup went to this
            // computer's folder only.
            QCOMPARE(linhas(c), 1);
            c.dropDatabase();
        }
        // Its own backup is not a database: a second run asks for --replace.
        r = testdb::veltoDb({"backup", "--database", origem.attachString(), "--file", nome}, testdb::password(), aqui.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));
        // And it restores, read from this computer.
        const db::ConnectionParams copia = testdb::params(QStringLiteral("tst_veltodb_relativo_copia.fdb"));
        testdb::dropDatabase(copia);
        // The relative name is read from the same working folder, on this computer.
        r = testdb::veltoDb({"restore", "--file", nome, "--database", copia.attachString()}, testdb::password(), aqui.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        {
            db::Connection c;
            c.open(copia);
            QCOMPARE(linhas(c), 1);
            c.dropDatabase();
        }
        testdb::dropDatabase(outro);
        testdb::dropDatabase(origem);
    }

    // The demonstration newsstand, with its latest editions or with years of
    // movements: every stock figure and balance follows from its items and
    // movements, as the database's rules keep them, and the database writes
    // as it did before it was filled.
    void demoDataIsConsistent_data()
    {
        QTest::addColumn<int>("years");
        // Zero leaves --anos off the command line, giving only the latest editions.
        QTest::newRow("latest editions") << 0;
        QTest::newRow("three years") << 3;
    }
    void demoDataIsConsistent()
    {
        QFETCH(int, years);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("demo.fdb"));
        // A local file with no password, as in localBackupIsOwnersOnly.
        Run r = veltoDb({"create", "--database", file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Scale 1 gives the 1,000 products checked below.
        QStringList demo{"demo", "--database", file, "--scale", "1"};
        if (years > 0) {
            demo << QStringLiteral("--anos") << QString::number(years);
        }
        r = veltoDb(demo);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The count is printed with thousands grouped by a dot, so 1000 shows as 1.000.
        QVERIFY2(r.out.contains(QStringLiteral(": 1.000 produtos, ")), qPrintable(r.out)); // thousands grouped

        // The file keeps its own users: SYSDBA with the built-in password,
        // the one the log-in window proposes; no other password opens it.
        db::Connection c;
        // A wrong SYSDBA password must throw DbError before the right one is tried.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 c.open({QString(), file, QStringLiteral("SYSDBA"), QStringLiteral("errada"), 0}));
        c.open({QString(), file, QStringLiteral("SYSDBA"), db::defaultPassword(), 0});
        // RDB$DATABASE has a single row, so this returns one row holding seven counts.
        const auto counts = c.query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PRODUTO), (SELECT COUNT(*) FROM EDICAO), (SELECT COUNT(*) FROM MOVIMENTO), "
            "(SELECT COUNT(DISTINCT TIPO_ARQUIVO) FROM FORNECEDOR), (SELECT COUNT(*) FROM CE_ITEM), "
            "(SELECT COUNT(*) FROM CLIENTE WHERE SALDO < 0), (SELECT COUNT(*) FROM ENCOMENDA) FROM RDB$DATABASE"));
        const auto &n = counts.rows[0];
        QCOMPARE(n[0].toInt(), 1000);
        // Between 8,000 and 12,000 editions, 8 to 12 per product on average.
        QVERIFY(n[1].toInt() >= 8000 && n[1].toInt() <= 12000);
        QVERIFY(n[2].toInt() > 10000);
        // Suppliers use five different file types.
        QCOMPARE(n[3].toInt(), 5);
        QVERIFY(n[4].toInt() > 1000);
        // Some customers owe money and some orders exist.
        QVERIFY(n[5].toInt() > 0);
        QVERIFY(n[6].toInt() > 0);

        // Counts editions whose stored totals differ from their items: REMESSA from NOTA_ITEM,
        // ENCALHE and PAGO from CE_ITEM, VENDA from MOVIMENTO. It also counts stock gone negative:
        // remessa 10, encalhe 3, venda 5, pago 6 gives 10 - 3 - 6 = 1, which is allowed. Zero
        // means every edition agrees.
        QCOMPARE(c.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM EDICAO E WHERE "
                              "E.REMESSA <> (SELECT COALESCE(SUM(REMESSA), 0) FROM NOTA_ITEM WHERE EDICAO_ID = E.ID) OR "
                              "E.ENCALHE <> (SELECT COALESCE(SUM(ENCALHE), 0) FROM CE_ITEM WHERE EDICAO_ID = E.ID) OR "
                              "E.PAGO <> (SELECT COALESCE(SUM(VENDA), 0) FROM CE_ITEM WHERE EDICAO_ID = E.ID) OR "
                              "E.VENDA <> (SELECT COALESCE(SUM(QUANTIDADE), 0) FROM MOVIMENTO WHERE EDICAO_ID = E.ID) OR "
                              "E.REMESSA - E.ENCALHE - MAXVALUE(E.VENDA, E.PAGO) < 0"))
                     .toInt(),
                 0);
        // A balance is the signed sum of quantity times value over movements with a history code
        // of 8 or more or with no edition, 'D' counting negative: a debit of 2 × 5.00 and a credit
        // of 1 × 4.00 make -6.00.
        QCOMPARE(c
                     .scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM CLIENTE L WHERE L.SALDO <> (SELECT COALESCE(SUM(IIF(H.CREDITO_DEBITO = 'D', "
                         "-1, 1) * M.QUANTIDADE * M.VALOR), 0) FROM MOVIMENTO M JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
                         "WHERE M.CLIENTE_ID = L.ID AND (H.CODIGO >= 8 OR M.EDICAO_ID IS NULL))"))
                     .toInt(),
                 0);
        // Forced writes are still on after filling, as the database was when created.
        QCOMPARE(c.scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);

        if (years > 0) {
            // The years asked, every one of them, and none before; Sunday the
            // lightest day, the morning busier than the evening, the accounts
            // paid in the first days of a month.
            const QDate today = c.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
            const QDate opening = today.addYears(-years);
            const auto span = c.query(QStringLiteral("SELECT MIN(DATA), MAX(DATA) FROM MOVIMENTO")).rows[0];
            // The earliest movement falls within 120 days after the first year asked for, and none
            // before it.
            QVERIFY2(span[0].toDate() >= opening && span[0].toDate() < opening.addDays(120),
                     qPrintable(span[0].toDate().toString(Qt::ISODate)));
            // The latest movement is within the last 30 days.
            QVERIFY(span[1].toDate() <= today && span[1].toDate() > today.addDays(-30));
            for (int y = 0; y < years; ++y) {
                // Year y covers the span after today minus y+1 years up to today minus y years;
                // each must hold over 5,000 movements.
                const QVariantMap year{{"DE", today.addYears(-y - 1)}, {"ATE", today.addYears(-y)}};
                QVERIFY2(
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE DATA > :DE AND DATA <= :ATE"), year).toInt()
                        > 5000,
                    qPrintable(QStringLiteral("year %1").arg(y)));
            }
            const auto days = c.query(QStringLiteral(
                "SELECT EXTRACT(WEEKDAY FROM DATA), COUNT(*) FROM MOVIMENTO WHERE EDICAO_ID IS NOT NULL GROUP BY 1 ORDER BY 2"));
            // All seven weekdays occur; ordered by ascending count, the first row is the lightest
            // day, and WEEKDAY 0 is Sunday in Firebird.
            QCOMPARE(days.rows.size(), 7);
            QCOMPARE(days.rows[0][0].toInt(), 0); // Sunday
            // Movements between 08:00 and 09:59:59 must exceed three times those from 20:00 on.
            QVERIFY(
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE HORA BETWEEN '08:00' AND '09:59:59'")).toInt()
                > 3 * c.scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE HORA >= '20:00'")).toInt());
            // Movements without an edition are the customers' payments.
            const auto paid =
                c
                    .query(QStringLiteral(
                        "SELECT COUNT(*), COUNT(DISTINCT CLIENTE_ID), MAX(EXTRACT(DAY FROM DATA)) FROM MOVIMENTO WHERE EDICAO_ID IS NULL"))
                    .rows[0];
            // More than ten payments per paying customer on average.
            QVERIFY2(paid[0].toInt() > 10 * paid[1].toInt(), "the customers pay month after month");
            // Every payment falls on day 9 of a month or earlier.
            QVERIFY(paid[2].toInt() <= 9);
        }
        c.close();

        // A database that already has a catalogue is not filled again.
        r = veltoDb({"demo", "--database", file, "--scale", "1"});
        QVERIFY(r.exitCode != 0);
        QVERIFY(r.err.contains(QStringLiteral("já tem produtos")));
    }
};

// Runs the suite without creating a GUI application object.
QTEST_GUILESS_MAIN(TstVeltoDb)
#include "tst_veltodb.moc"
