/*
 * Checks db::toPositional with a table of cases. Each row gives SQL with :NAME parameters, the
 * expected SQL with ? markers, and the expected list of names in marker order. rewrite() runs the
 * conversion once per row and compares both the SQL text and the names.
 */
#include "db/NamedParams.h"

#include <QTest>

class TstNamedParams : public QObject
{
    Q_OBJECT

private slots:
    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("plain") << "SELECT ID FROM VENDEDOR WHERE NOME = :NOME"
                               << "SELECT ID FROM VENDEDOR WHERE NOME = ?" << QStringList{"NOME"};
        // Names come back upper-cased whatever case was typed, and a name used twice is listed
        // twice, once for each marker.
        QTest::newRow("range, lower case, twice")
            << "WHERE CODIGO BETWEEN :codigo_de AND :CODIGO_ATE OR CODIGO = :Codigo_De"
            << "WHERE CODIGO BETWEEN ? AND ? OR CODIGO = ?" << QStringList{"CODIGO_DE", "CODIGO_ATE", "CODIGO_DE"};
        // Colons inside single-quoted literals are not parameters, even after a doubled '' quote
        // inside the literal.
        QTest::newRow("literal with colon") << "SELECT ':X', 'it''s :Y' FROM T WHERE A = :A"
                                            << "SELECT ':X', 'it''s :Y' FROM T WHERE A = ?" << QStringList{"A"};
        QTest::newRow("time literal") << "WHERE HORA > '12:30:00' AND ID = :ID"
                                      << "WHERE HORA > '12:30:00' AND ID = ?" << QStringList{"ID"};
        QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE X = :X"
                                           << "SELECT \"A:B\" FROM T WHERE X = ?" << QStringList{"X"};
        QTest::newRow("comments") << "SELECT 1 -- :NOT\nFROM T /* :NOR */ WHERE Y = :Y"
                                  << "SELECT 1 -- :NOT\nFROM T /* :NOR */ WHERE Y = ?" << QStringList{"Y"};
        // Only the parameters in the block header become markers; the :A and :X in the body stay
        // as written.
        QTest::newRow("execute block body untouched")
            << "EXECUTE BLOCK (A INTEGER = :A, B VARCHAR(10) = :B) RETURNS (R INTEGER) AS\n"
               "DECLARE X INTEGER; BEGIN X = :A + 1; R = :X; SUSPEND; END"
            << "EXECUTE BLOCK (A INTEGER = ?, B VARCHAR(10) = ?) RETURNS (R INTEGER) AS\n"
               "DECLARE X INTEGER; BEGIN X = :A + 1; R = :X; SUSPEND; END"
            << QStringList{"A", "B"};
        QTest::newRow("trigger definition untouched")
            << "CREATE OR ALTER TRIGGER T FOR X BEFORE INSERT AS BEGIN NEW.A = :B; END"
            << "CREATE OR ALTER TRIGGER T FOR X BEFORE INSERT AS BEGIN NEW.A = :B; END" << QStringList{};
        // An existing ? is kept and recorded as an empty name, so the names stay aligned
        // one-to-one with the markers.
        QTest::newRow("positional marker kept") << "UPDATE T SET A = ? WHERE ID = :ID"
                                                << "UPDATE T SET A = ? WHERE ID = ?" << QStringList{"", "ID"};
        // An unterminated literal runs to the end of the text, so :A is neither rewritten nor
        // listed.
        QTest::newRow("unterminated literal") << "SELECT ':A"
                                              << "SELECT ':A" << QStringList{};
    }
    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        const db::PositionalSql p = db::toPositional(sql);
        QCOMPARE(p.sql, positional);
        QCOMPARE(p.names, names);
    }
};

QTEST_GUILESS_MAIN(TstNamedParams)
#include "tst_namedparams.moc"
