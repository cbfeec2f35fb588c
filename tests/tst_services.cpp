/*
 * Exercises the server's service manager through db::Services against a live test database: server
 * information and attachment counts, backup and restore with progress callbacks, options and
 * cancelling, database properties, validation, shutdown and bringing online, and server users.
 * initTestCase creates a fresh database holding table T with a single row, and several later tests
 * count or read that row, so tests that alter the database either restore what they change or
 * leave it readable. Each call builds a new Services through services(), logged in as SYSDBA with
 * the test password, and cleanupTestCase drops the database.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Services.h"

#include <QDir>
#include <QFile>
#include <QTest>

using db::Connection;
using db::DbError;
using db::Services;

class TstServices : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    QString m_path;

    // Builds a fresh service-manager client on each call, as SYSDBA with the test password;
    // wrongCredentialsAreRefused builds its own with a bad password instead.
    Services services() { return Services(testdb::server(), QStringLiteral("SYSDBA"), testdb::password()); }

private slots:
    void initTestCase()
    {
        m_params = testdb::params(QStringLiteral("tst_services.fdb"));
        m_path = m_params.database;
        // Any database left behind by an earlier run is dropped before the new one is created, so
        // create() starts from no file.
        testdb::dropDatabase(m_params);
        Connection c;
        c.create(m_params);
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        // The accented value is read back after the backup and restore round trip, so character
        // data must come through unchanged.
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 'Jornal do Brás')"));
    }

    void cleanupTestCase() { testdb::dropDatabase(m_params); }

    void serverInformation()
    {
        Connection c;
        // This attachment is held open so the server has at least one attachment to report and
        // lists this database among those in use.
        c.open(m_params);
        const db::ServerInfo info = services().serverInfo();
        QVERIFY2(info.version.contains(QStringLiteral("3.0")), qPrintable(info.version));
        QVERIFY(info.attachments >= 1);
        QVERIFY(info.databases >= 1);
        // The reported name is compared with m_path exactly, so the server must give the path in
        // the same form the test opened it with.
        QVERIFY(info.databaseNames.contains(m_path));
        QVERIFY(!info.rootDirectory.isEmpty());
        QVERIFY(info.securityDatabase.endsWith(QStringLiteral("security3.fdb")));
        QVERIFY2(info.implementation.contains(QStringLiteral("Firebird")), qPrintable(info.implementation));
        QVERIFY(info.serviceVersion > 0);
        QVERIFY(!info.messageDirectory.isEmpty());

        // The count is the whole server's: other tests attach and detach
        // meanwhile, so a second attachment is seen as one more than without
        // it in at least one of a few tries.
        bool umaAMais = false;
        // Up to ten tries: with the second attachment the count might be 5 and after closing it 4,
        // which passes; if another test attaches in between, the second count is also 5 and the
        // loop tries again.
        for (int tentativa = 0; tentativa < 10 && !umaAMais; ++tentativa) {
            Connection second;
            second.open(m_params);
            const int com = services().attachmentCount();
            second.close();
            umaAMais = com == services().attachmentCount() + 1;
        }
        QVERIFY(umaAMais);
    }

    void backupAndRestoreRoundTrip()
    {
        const QString backup = testdb::dataDir() + QStringLiteral("/tst_services.fbk");
        const QString restored = testdb::dataDir() + QStringLiteral("/tst_services_restored.fdb");
        QStringList lines;
        // The callback collects each progress line of the backup; more than five lines, one naming
        // the table, show the server really walked through the data.
        services().backup(m_path, backup, [&](const QString &l) { lines << l; });
        QVERIFY(lines.size() > 5);
        QVERIFY(lines.join(u'\n').contains(QStringLiteral("T")));

        lines.clear();
        // The first restore goes to a path where no database exists yet, so replace can be false.
        services().restore(backup, restored, false, [&](const QString &l) { lines << l; });
        QVERIFY(lines.size() > 5);
        // Restoring over an existing database needs the replace option.
        QVERIFY_THROWS_EXCEPTION(DbError, services().restore(backup, restored, false));
        // With replace set, the database made by the first restore is overwritten.
        services().restore(backup, restored, true);

        db::ConnectionParams p = m_params;
        p.database = restored;
        {
            Connection c;
            c.open(p);
            QCOMPARE(c.scalar(QStringLiteral("SELECT NOME FROM T WHERE ID = 1")).toString(),
                     QStringLiteral("Jornal do Brás"));
            // A plain restore keeps the page size of the source database, which is the value the
            // test expects here.
            QCOMPARE(c.scalar(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 8192);
            // The restored copy is dropped inside the block, so its connection is gone before the
            // backup file is removed.
            c.dropDatabase();
        }
        QFile::remove(backup);
    }

    // The options reach the server: a metadata-only backup restores the
    // table without its row, the page size and buffers asked for are those of
    // the restored database.
    void backupAndRestoreOptions()
    {
        const QString backup = testdb::dataDir() + QStringLiteral("/tst_services_meta.fbk");
        const QString restored = testdb::dataDir() + QStringLiteral("/tst_services_meta.fdb");
        // The empty argument means no progress callback; metadata-only means the table is copied
        // without its row.
        services().backup(m_path, backup, {}, db::BackupMetadataOnly | db::BackupNoGarbageCollect);
        db::RestoreSettings settings;
        // Replace lets the restore succeed even over a file left by an earlier run.
        settings.options = db::RestoreReplace | db::RestoreDeactivateIndexes;
        settings.pageSize = 4096;
        settings.pageBuffers = 3000;
        services().restore(backup, restored, settings);
        db::ConnectionParams p = m_params;
        p.database = restored;
        Connection c;
        c.open(p);
        // Zero rows proves the metadata-only option was applied.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        const auto r = c.query(QStringLiteral("SELECT MON$PAGE_SIZE, MON$PAGE_BUFFERS FROM MON$DATABASE"));
        QCOMPARE(r.rows[0][0].toInt(), 4096);
        QCOMPARE(r.rows[0][1].toInt(), 3000);
        c.dropDatabase();
        QFile::remove(backup);
        // Compressed backups are for servers from Firebird 4 on: this one refuses.
        QVERIFY_THROWS_EXCEPTION(DbError, services().backup(m_path, backup, {}, db::BackupZip));
    }

    // The server reports a restore from a backup file that ends too early as
    // a success, leaving the half-restored database shut down; restore()
    // raises instead. A missing file is the server's own error.
    void failedRestoresAreErrors()
    {
        Connection c;
        c.open(m_params);
        c.execute(QStringLiteral("CREATE TABLE GRANDE (ID INTEGER, TEXTO VARCHAR(200))"));
        // Twenty thousand rows of 150 characters make the backup large enough (checked as over
        // 200000 bytes) that cutting it in half ends it in the middle of the data.
        c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
                                 "INSERT INTO GRANDE VALUES (:I, LPAD('', 150, 'x')); I = I + 1; END END"));
        const QString backup = testdb::dataDir() + QStringLiteral("/tst_services_grande.fbk");
        const QString truncated = testdb::dataDir() + QStringLiteral("/tst_services_truncado.fbk");
        const QString restored = testdb::dataDir() + QStringLiteral("/tst_services_truncado.fdb");
        services().backup(m_path, backup);
        // The table is dropped right after the backup so later tests keep a small database; the
        // backup file already holds it.
        c.execute(QStringLiteral("DROP TABLE GRANDE"));
        QFile whole(backup);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QVERIFY(bytes.size() > 200000);
        QFile half(truncated);
        // Only the first half is written, e.g. 300000 bytes become a 150000-byte file, and write()
        // must report exactly that many bytes.
        QVERIFY(half.open(QIODevice::WriteOnly) && half.write(bytes.left(bytes.size() / 2)) == bytes.size() / 2);
        half.close();
        try {
            services().restore(truncated, restored, true);
            QFAIL("a truncated backup was restored as if whole");
        } catch (const DbError &e) {
            // The text restore() raises for a backup that ends early, not the server's report of
            // success.
            QVERIFY2(e.message().contains(QStringLiteral("incompleto")), qPrintable(e.message()));
        }
        try {
            services().restore(testdb::dataDir() + QStringLiteral("/nao_existe.fbk"), restored, true);
            QFAIL("a missing backup file was restored");
        } catch (const DbError &e) {
            // For a missing file the server's own message names the file.
            QVERIFY2(e.message().contains(QStringLiteral("nao_existe.fbk")), qPrintable(e.message()));
        }
        // Leftovers of the failed restore go with the test.
        db::ConnectionParams p = m_params;
        p.database = restored;
        // The failed restore may or may not have left a database, so opening it to drop it is
        // allowed to fail and the error is ignored.
        try {
            Connection left;
            left.open(p);
            left.dropDatabase();
        } catch (const DbError &) {
        }
        QFile::remove(backup);
        QFile::remove(truncated);
    }

    // Cancelling a backup leaves no file behind, however far the server got.
    void cancelledBackupLeavesNoFile()
    {
        const QString backup = testdb::dataDir() + QStringLiteral("/tst_services_cancelado.fbk");
        QFile::remove(backup);
        int lines = 0;
        // The cancel callback keeps the backup going while fewer than three lines have arrived;
        // once the third line comes it answers false and backup() returns false.
        QVERIFY(!services().backup(
            m_path, backup, [&](const QString &) { ++lines; }, 0, [&] { return lines < 3; }));
        // Exactly three lines shows the callback is consulted after every line and the backup
        // stops at once.
        QCOMPARE(lines, 3);
        // Waits half a second before looking for the file, so a file the server removes shortly
        // after the cancel is not still seen.
        QTest::qWait(500);
        QVERIFY(!QFile::exists(backup));
        Connection c;
        c.open(m_params);
        // The source database is untouched by the cancelled backup.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void databaseProperties()
    {
        Services s = services();
        s.setPageBuffers(m_path, 3000);
        s.setSweepInterval(m_path, 12345);
        // All three properties are set through the service manager on the file path and then read
        // back from the monitoring table over a normal connection.
        s.setForcedWrites(m_path, false);
        {
            Connection c;
            c.open(m_params);
            const auto r = c.query(
                QStringLiteral("SELECT MON$PAGE_BUFFERS, MON$SWEEP_INTERVAL, MON$FORCED_WRITES FROM MON$DATABASE"));
            QCOMPARE(r.rows[0][0].toInt(), 3000);
            QCOMPARE(r.rows[0][1].toInt(), 12345);
            QCOMPARE(r.rows[0][2].toInt(), 0);
        }
        // Forced writes are turned back on for the later tests; page buffers and sweep interval
        // keep their new values.
        s.setForcedWrites(m_path, true);
        Connection c;
        c.open(m_params);
        QCOMPARE(c.scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 1);
    }

    void validationOfAHealthyDatabase()
    {
        // The read-only-style validation returns report lines, none of which may contain the word
        // error in any case.
        QVERIFY(services().validate(m_path, false).join(u'\n').indexOf(QStringLiteral("error"), 0, Qt::CaseInsensitive) < 0);
        // The second validation is run for its side effects only; afterwards the row must still be
        // there.
        services().validate(m_path, true);
        Connection c;
        c.open(m_params);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void shutdownAndOnline()
    {
        Connection before;
        before.open(m_params);
        // A connection opened before the shutdown is kept, to check below that it works again once
        // the database is back online.
        services().shutdown(m_path, 0);
        Connection c;
        try {
            c.open(m_params);
            QFAIL("attached to a database that is shut down");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("shutdown")), qPrintable(e.message()));
        }
        services().bringOnline(m_path);
        c.open(m_params);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        // The attachment that was forced out reconnects by itself.
        QCOMPARE(before.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void users()
    {
        const QString name = QStringLiteral("VELTO_TST_USER");
        Services s = services();
        try {
            // A user left from an earlier failed run is removed first, so addUser does not fail on
            // a duplicate; a missing user's error is ignored.
            s.deleteUser(name);
        } catch (const DbError &) {
        }
        // The middle name is empty and the last field is false; the user's password is the last
        // argument.
        s.addUser({name, QStringLiteral("Maria"), QString(), QStringLiteral("Conceição"), false}, QStringLiteral("um"));
        bool listed = false;
        for (const db::UserInfo &u : s.users()) {
            if (u.name == name) {
                listed = true;
                QCOMPARE(u.firstName, QStringLiteral("Maria"));
                QCOMPARE(u.lastName, QStringLiteral("Conceição"));
            }
        }
        QVERIFY(listed);

        db::ConnectionParams p = m_params;
        p.user = name.toLower(); // user names are upper-cased before use
        p.password = QStringLiteral("um");
        {
            Connection c;
            c.open(p);
        }
        s.changePassword(name, QStringLiteral("dois"));
        Connection c;
        // After the change the old password is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(p));
        p.password = QStringLiteral("dois");
        c.open(p);
        c.close();

        s.deleteUser(name);
        for (const db::UserInfo &u : s.users()) {
            QVERIFY(u.name != name);
        }
        // After deletion the same log-in is refused and the user no longer appears in the list.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(p));
    }

    void wrongCredentialsAreRefused()
    {
        // The wrong password is refused on the first service call, with the server's English
        // message.
        Services s(testdb::server(), QStringLiteral("SYSDBA"), QStringLiteral("errada"));
        try {
            s.serverInfo();
            QFAIL("service manager accepted a wrong password");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(QStringLiteral("user name and password")));
        }
    }
};

QTEST_GUILESS_MAIN(TstServices)
#include "tst_services.moc"
