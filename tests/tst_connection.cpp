/*
 * Runs the database connection layer against a live server through Qt Test. initTestCase creates
 * one database file with two tables that carry named primary, unique and foreign keys, and init
 * empties both tables before each test. The tests cover parameter binding and type round trips,
 * the named-parameter rewriter, RETURNING rows, error texts that carry constraint names, guarded
 * and explicit transactions, read-committed visibility between attachments, reattaching after an
 * attachment is killed, log-in failures, attach-string building and the embedded engine. The
 * shared connection m_conn also acts as the administrator that ends other attachments.
 */
#include "TestDb.h"

#include "dataset/Currency.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using db::Connection;
using db::DbError;
using db::Statement;

class TstConnection : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    // Connection that owns the test database for the whole run: it is created in initTestCase and
    // dropped in cleanupTestCase.
    Connection m_conn;

private slots:
    void initTestCase()
    {
        m_params = testdb::params(QStringLiteral("tst_connection.fdb"));
        // Removes any file with the same name before create(), so create() never meets an existing
        // database.
        testdb::dropDatabase(m_params);
        m_conn.create(m_params);
        // T has one column for each type that valuesRoundTrip checks. The unique key on CODIGO is
        // named, so constraintNamesReachTheError can look for UK_T_CODIGO in the error text.
        m_conn.execute(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL, CODIGO INTEGER, NOME VARCHAR(30), VALOR NUMERIC(18,4), "
            "V2 NUMERIC(9,2), D DATE, H TIME, TS TIMESTAMP, MEMO BLOB SUB_TYPE TEXT, BIG BIGINT, C CHAR(3), "
            "CONSTRAINT PK_T PRIMARY KEY (ID), CONSTRAINT UK_T_CODIGO UNIQUE (CODIGO))"));
        // T_ITEM exists only to give a named foreign key, FK_T_ITEM_T, for the reference errors.
        m_conn.execute(QStringLiteral(
            "CREATE TABLE T_ITEM (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER NOT NULL, "
            "CONSTRAINT FK_T_ITEM_T FOREIGN KEY (T_ID) REFERENCES T (ID))"));
    }

    void cleanupTestCase()
    {
        m_conn.dropDatabase();
    }

    void init()
    {
        // The child table is emptied first. Deleting from T first would fail on FK_T_ITEM_T while
        // T_ITEM still points at a row.
        m_conn.execute(QStringLiteral("DELETE FROM T_ITEM"));
        m_conn.execute(QStringLiteral("DELETE FROM T"));
    }

    void databaseIsCreatedWin1252WithPageSize8192()
    {
        // Checks the page size, the character set of the file and the character set of this
        // attachment. An attachment that talks in another set than the file fails the third
        // comparison.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toInt(), 8192);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")).toString(),
                 QStringLiteral("WIN1252"));
        QCOMPARE(m_conn.scalar(QStringLiteral(
                     "SELECT TRIM(C.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
                     "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                     .toString(),
                 QStringLiteral("WIN1252"));
    }

    // Every typed value goes in through a parameter and comes back unchanged.
    void valuesRoundTrip()
    {
        // Accented letters, the euro sign, typographic quotes and œ all fit in one WIN1252 byte
        // each, which the OCTET_LENGTH check below relies on.
        const QString text = QStringLiteral("Ação Çé € “ok” œ");
        const Currency money = *Currency::parse(u"1234567890123.4567");
        // A 22-character block repeated 3000 times gives a 66000-character text, far beyond the
        // VARCHAR columns, for the BLOB path.
        const QString memo = QStringLiteral("Linha 1 ção\nLinha 2 €\n").repeated(3000);
        Statement ins(m_conn, QStringLiteral(
            "INSERT INTO T (ID, CODIGO, NOME, VALOR, V2, D, H, TS, MEMO, BIG, C) "
            "VALUES (:ID, :CODIGO, :NOME, :VALOR, :V2, :D, :H, :TS, :MEMO, :BIG, :C)"));
        ins.setParam(QStringLiteral("ID"), 1);
        ins.setParam(QStringLiteral("CODIGO"), QVariant());
        ins.setParam(QStringLiteral("NOME"), text);
        ins.setParam(QStringLiteral("VALOR"), QVariant::fromValue(money));
        // A negative value below one goes into a NUMERIC(9,2) column. It comes back at the
        // Currency scale of four decimals, as -0.5000.
        ins.setParam(QStringLiteral("V2"), QVariant::fromValue(*Currency::parse(u"-0.5")));
        ins.setParam(QStringLiteral("D"), QDate(2026, 2, 28));
        ins.setParam(QStringLiteral("H"), QTime(23, 59, 58));
        // The 250 ms part checks that fractions of a second survive the TIMESTAMP round trip.
        ins.setParam(QStringLiteral("TS"), QDateTime(QDate(1999, 12, 31), QTime(8, 0, 1, 250)));
        ins.setParam(QStringLiteral("MEMO"), memo);
        // 2^53 + 1 is the first integer a double cannot hold. A conversion through floating point
        // would return 9007199254740992.
        ins.setParam(QStringLiteral("BIG"), qlonglong(9007199254740993));
        ins.setParam(QStringLiteral("C"), QStringLiteral("ab"));
        ins.execute();
        QCOMPARE(ins.rowsAffected(), 1);

        const auto r = m_conn.query(QStringLiteral("SELECT * FROM T WHERE NOME = :NOME"), {{"NOME", text}});
        QCOMPARE(r.rows.size(), 1);
        const auto &row = r.rows[0];
        QVERIFY(row[r.indexOf("CODIGO")].isNull());
        QCOMPARE(row[r.indexOf("NOME")].toString(), text);
        QCOMPARE(row[r.indexOf("VALOR")].value<Currency>(), money);
        QCOMPARE(row[r.indexOf("V2")].value<Currency>().toString(), QStringLiteral("-0.5000"));
        QCOMPARE(row[r.indexOf("D")].toDate(), QDate(2026, 2, 28));
        QCOMPARE(row[r.indexOf("H")].toTime(), QTime(23, 59, 58));
        QCOMPARE(row[r.indexOf("TS")].toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(8, 0, 1, 250)));
        QCOMPARE(row[r.indexOf("MEMO")].toString(), memo);
        QCOMPARE(row[r.indexOf("BIG")].toLongLong(), qlonglong(9007199254740993));
        QCOMPARE(row[r.indexOf("C")].toString(), QStringLiteral("ab "));
        // The result metadata is expected to mark the NUMERIC(18,4) column as Kind::Currency and
        // to give T as the relation of NOME.
        QCOMPARE(r.columns[r.indexOf("VALOR")].kind, db::Column::Kind::Currency);
        QCOMPARE(r.columns[r.indexOf("NOME")].relation, QStringLiteral("T"));

        // The server sees the same characters: one byte each, the euro as 0x80.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT OCTET_LENGTH(NOME) FROM T")).toInt(), text.size());
        // Counting A, ç, ã, o, a blank, Ç, é and a blank puts the euro ninth, and that is where
        // ASCII_CHAR(128) must be found.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT POSITION(ASCII_CHAR(128) IN NOME) FROM T")).toInt(), 9);
    }

    void serverConvertsParameterTypes()
    {
        // Every value has a different type from its column: ID is text, NOME is a number and VALOR
        // is an int. The server is expected to convert each one.
        m_conn.execute(QStringLiteral("INSERT INTO T (ID, CODIGO, NOME, VALOR) VALUES (:ID, :CODIGO, :NOME, :VALOR)"),
                       {{"ID", QStringLiteral("7")}, {"CODIGO", 70}, {"NOME", 123}, {"VALOR", 2}});
        const auto r = m_conn.query(QStringLiteral("SELECT ID, NOME, VALOR FROM T"));
        QCOMPARE(r.rows[0][0].toInt(), 7);
        QCOMPARE(r.rows[0][1].toString(), QStringLiteral("123"));
        // The integer 2 must arrive in NUMERIC(18,4) as exactly 2.0000.
        QCOMPARE(r.rows[0][2].value<Currency>(), Currency::fromInt(2));
    }

    // Named parameters in statements the rewriter must read with care.
    void trickyStatements()
    {
        // The literal contains a colon, a line-comment marker and a block-comment marker. It is
        // stored as plain data, and row 1 gives the query below something to match.
        m_conn.execute(QStringLiteral("INSERT INTO T (ID, CODIGO, NOME) VALUES (1, 10, 'x:y -- /* z */')"));
        m_conn.execute(QStringLiteral("INSERT INTO T (ID, CODIGO, NOME) VALUES (2, 20, 'b')"));
        // A literal with ":X" and a comment with ":Y" carry no parameter; :C is used twice.
        const auto r = m_conn.query(QStringLiteral(
                                        "SELECT ID, ':X' AS LIT FROM T /* :Y */ -- :Z\n"
                                        "WHERE CODIGO = :C OR CODIGO = :C + 10 ORDER BY ID"),
                                    {{"C", 10}});
        // Both uses of :C take 10, so CODIGO = 10 matches row 1 and CODIGO = 20 matches row 2.
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][1].toString(), QStringLiteral(":X"));

        // EXECUTE BLOCK as a row source: parameters in its header, variables in its body.
        Statement block(m_conn, QStringLiteral(
            "EXECUTE BLOCK (N INTEGER = :N, P VARCHAR(10) = :P) RETURNS (I INTEGER, S VARCHAR(20)) AS\n"
            "DECLARE K INTEGER = 0;\n"
            "BEGIN\n"
            "  WHILE (K < :N) DO BEGIN K = K + 1; I = :K; S = :P || '-' || K; SUSPEND; END\n"
            "END"));
        // Only the header placeholders count as parameters. :N, :K and :P inside the body refer to
        // the block's own variables.
        QCOMPARE(block.paramNames(), (QStringList{"N", "P"}));
        block.setParam(QStringLiteral("N"), 3);
        block.setParam(QStringLiteral("P"), QStringLiteral("é"));
        const auto rows = block.fetchAll();
        QCOMPARE(rows.rows.size(), 3);
        // On the third pass K is 3, so S is 'é' || '-' || 3, which gives "é-3".
        QCOMPARE(rows.rows[2][1].toString(), QStringLiteral("é-3"));

        // The same prepared statement runs again with new values.
        block.setParam(QStringLiteral("N"), 1);
        // With N = 1 the loop runs once, which shows that the new value reached the already
        // prepared statement.
        QCOMPARE(block.fetchAll().rows.size(), 1);

        // An unknown parameter name throws DbError instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(DbError, block.setParam(QStringLiteral("NOPE"), 1));
    }

    void returningGivesOneRow()
    {
        // RETURNING turns the insert into a source of exactly one row, read with next() after
        // execute().
        Statement st(m_conn, QStringLiteral("INSERT INTO T (ID, CODIGO) VALUES (:ID, 5) RETURNING ID * 2, CODIGO"));
        st.setParam(QStringLiteral("ID"), 21);
        st.execute();
        QVERIFY(st.next());
        // The bound 21 doubled by the RETURNING expression gives 42.
        QCOMPARE(st.value(0).toInt(), 42);
        // Values can also be read by output column name.
        QCOMPARE(st.value(QStringLiteral("CODIGO")).toInt(), 5);
        // There is no second row after the single RETURNING row.
        QVERIFY(!st.next());
    }

    void constraintNamesReachTheError()
    {
        m_conn.execute(QStringLiteral("INSERT INTO T (ID, CODIGO) VALUES (1, 1)"));
        try {
            // The new ID 2 is free, but CODIGO 1 repeats. Only the unique key is broken, so the
            // message must name UK_T_CODIGO and not PK_T.
            m_conn.execute(QStringLiteral("INSERT INTO T (ID, CODIGO) VALUES (2, 1)"));
            QFAIL("duplicate accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral(
                         "violation of PRIMARY or UNIQUE KEY constraint \"UK_T_CODIGO\" on table \"T\"")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("\n-Problematic key value is (\"CODIGO\" = 1)")));
            // The error must carry this numeric server code as well as the text.
            QVERIFY(e.hasCode(335544665));
        }
        try {
            // init emptied T and only ID 1 exists now, so a T_ID of 99 has no parent row.
            m_conn.execute(QStringLiteral("INSERT INTO T_ITEM (ID, T_ID) VALUES (1, 99)"));
            QFAIL("broken reference accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("FK_T_ITEM_T")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("Foreign key reference target does not exist")));
        }
        // A valid child of row 1 makes that row impossible to delete.
        m_conn.execute(QStringLiteral("INSERT INTO T_ITEM (ID, T_ID) VALUES (1, 1)"));
        try {
            m_conn.execute(QStringLiteral("DELETE FROM T WHERE ID = 1"));
            QFAIL("referenced row deleted");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(QStringLiteral("Foreign key references are present for the record")));
        }
    }

    void explicitTransactionCommitsOrRollsBack()
    {
        {
            // The guard rolls back when it leaves scope without commit().
            db::TransactionGuard t(m_conn);
            m_conn.execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
            m_conn.execute(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
            // Left without commit: both rows go.
        }
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        {
            db::TransactionGuard t(m_conn);
            m_conn.execute(QStringLiteral("INSERT INTO T (ID) VALUES (3)"));
            QVERIFY_THROWS_EXCEPTION(DbError, m_conn.execute(QStringLiteral("INSERT INTO T (ID) VALUES (3)")));
            t.commit();
        }
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        // Once the guard has committed, the connection reports no open transaction.
        QVERIFY(!m_conn.inTransaction());
    }

    // Another workstation's rows are visible as soon as they are committed.
    void readCommitted()
    {
        Connection other;
        other.open(m_params);
        other.startTransaction();
        other.execute(QStringLiteral("INSERT INTO T (ID) VALUES (50)"));
        // The other attachment's insert is not yet committed, so m_conn counts nothing.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        other.commit();
        // After the commit, m_conn sees the row on its next statement without starting anything
        // itself.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void reconnectsAfterLostLink()
    {
        Connection victim;
        victim.open(m_params);
        // The statement is prepared on the attachment that is about to be killed.
        Statement prepared(victim, QStringLiteral("SELECT COUNT(*) FROM T WHERE ID > :ID"));
        const int id = victim.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
        // The administrator ends the attachment, as a server restart would.
        m_conn.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"), {{"ID", id}});

        // The first call on the dead attachment is expected to reattach and succeed, not throw.
        QCOMPARE(victim.scalar(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).toInt(), 1);
        // A different CURRENT_CONNECTION shows that a new attachment was made.
        QVERIFY(victim.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt() != id);
        // A statement prepared before the loss prepares itself again.
        prepared.setParam(QStringLiteral("ID"), 0);
        // T is empty after init, so no row has ID > 0 and the count is 0.
        QCOMPARE(prepared.fetchAll().rows[0][0].toInt(), 0);
    }

    void lostLinkInsideTransactionIsReported()
    {
        Connection victim;
        victim.open(m_params);
        const int id = victim.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toInt();
        victim.startTransaction();
        victim.execute(QStringLiteral("INSERT INTO T (ID) VALUES (9)"));
        // The attachment dies while its transaction still holds the uncommitted row 9.
        m_conn.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"), {{"ID", id}});
        // Work of the lost transaction cannot be silently redone.
        QVERIFY_THROWS_EXCEPTION(DbError, victim.execute(QStringLiteral("INSERT INTO T (ID) VALUES (10)")));
        // Neither row 9 nor row 10 reached the table. The killed transaction's work is gone, and
        // the second insert was not run again on a new attachment.
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    }

    // The three texts the log-in translates, exactly as the server gives them.
    void loginErrors_data()
    {
        // Each row gives the server, the database, the password and a fragment the error message
        // must contain.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QString good = testdb::password();
        const QString file = testdb::dataDir() + QStringLiteral("/tst_connection.fdb");
        // A host name that cannot resolve fails before any database is reached.
        QTest::newRow("unknown host") << "no-such-host.invalid" << file << good
                                      << "Unable to complete network request to host \"no-such-host.invalid\".";
        QTest::newRow("wrong path") << testdb::server() << QStringLiteral("/nao/existe/velto.fdb") << good
                                    << "Error while trying to open file";
        QTest::newRow("wrong password") << testdb::server() << file << "errada"
                                        << "Your user name and password are not defined.";
    }
    void loginErrors()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        Connection c;
        // Port 0 leaves the port out of the attach string, as the attachStrings rows show.
        db::ConnectionParams p{server, database, QStringLiteral("sysdba"), password, 0};
        try {
            c.open(p);
            QFAIL("connected");
        } catch (const DbError &e) {
            // expected only needs to appear somewhere in the message, because the server adds more
            // lines around it.
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        // A failed open leaves the connection closed.
        QVERIFY(!c.isOpen());
    }

    void attachStrings_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("attach");
        QTest::addColumn<bool>("embedded");
        // With port 0 the attach string is the server, a colon and the database alias.
        QTest::newRow("alias on a server") << "127.0.0.1" << "VELTO" << 0 << "127.0.0.1:VELTO" << false;
        // A non-zero port follows the host after a slash: srv/3051:/d/v.fdb.
        QTest::newRow("other port") << "srv" << "/d/v.fdb" << 3051 << "srv/3051:/d/v.fdb" << false;
        // A database that already names a host is used as it stands, and the server field is
        // ignored.
        QTest::newRow("host in database") << "ignored" << "srv:/d/v.fdb" << 0 << "srv:/d/v.fdb" << false;
        // An empty server means the embedded engine, and the path alone is the attach string.
        QTest::newRow("embedded file") << "" << "/home/u/v.fdb" << 0 << "/home/u/v.fdb" << true;
        // The colon of a drive letter must not be read as a host separator, so the path stays
        // embedded and unchanged.
        QTest::newRow("drive letter") << "" << "C:\\Velto\\VELTO.FDB" << 0 << "C:\\Velto\\VELTO.FDB" << true;
    }
    void attachStrings()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(int, port);
        QFETCH(QString, attach);
        QFETCH(bool, embedded);
        db::ConnectionParams p{server, database, {}, {}, port};
        QCOMPARE(p.attachString(), attach);
        QCOMPARE(p.isEmbedded(), embedded);
    }

    // Single-workstation mode: the file opened in this process, no server.
    void embeddedEngine()
    {
        // QTemporaryDir deletes the directory when it goes out of scope, after the database has
        // been dropped.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        db::ConnectionParams p{QString(), dir.filePath(QStringLiteral("emb.fdb")), QStringLiteral("SYSDBA"),
                               QStringLiteral("qualquer"), 0};
        {
            // This connection lives in an inner scope, so it is destroyed and releases the file
            // before the second connection opens it.
            Connection c;
            c.create(p);
            c.execute(QStringLiteral("CREATE TABLE E (NOME VARCHAR(10))"));
            c.execute(QStringLiteral("INSERT INTO E VALUES (:N)"), {{"N", QStringLiteral("Pão")}});
        }
        Connection c;
        c.open(p);
        // The non-ASCII text round-trips through the embedded file as well.
        QCOMPARE(c.scalar(QStringLiteral("SELECT NOME FROM E")).toString(), QStringLiteral("Pão"));
        // An attachment made in this process has no remote protocol, so the column reads as NULL.
        QCOMPARE(c.scalar(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                         "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
                 QVariant());
        c.dropDatabase();
        // dropDatabase removes the file itself.
        QVERIFY(!QFile::exists(p.database));
    }
};

// The tests need no GUI, so the macro starts a core application only.
QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
