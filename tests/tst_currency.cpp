/*
 * Checks the fixed-point Currency type with data-driven Qt Test slots. Each _data slot supplies
 * rows that the slot of the same name reads with QFETCH. The rows cover parsing text with a point
 * or a comma into four decimals, refusing malformed or overflowing text, and rounding half to even
 * in products, quotients and scale conversions. A last slot expects division by zero to throw.
 */
#include "base/Currency.h"

#include <QTest>

class TstCurrency : public QObject
{
    Q_OBJECT

private slots:
    void parseAndPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("integer") << "12"
                                 << "12.0000";
        QTest::newRow("comma") << "1234,5"
                               << "1234.5000";
        QTest::newRow("point") << "-0.01"
                               << "-0.0100";
        // This is the int64 maximum 9223372036854775807 divided by 10^4, the top of NUMERIC(18,4).
        QTest::newRow("largest NUMERIC(18,4)") << "922337203685477.5807"
                                               << "922337203685477.5807";
        // 0.00005 lies exactly between 0.0000 and 0.0001, and the tie goes to the even last digit
        // 0.
        QTest::newRow("fifth decimal ties to even, down") << "0.00005"
                                                          << "0.0000";
        // 0.00015 lies between 0.0001 and 0.0002, and the tie goes to the even 2.
        QTest::newRow("fifth decimal ties to even, up") << "0.00015"
                                                        << "0.0002";
        // Rounding is symmetric about zero: -2.00025 goes to -2.0002, because 2 is even.
        QTest::newRow("negative tie") << "-2.00025"
                                      << "-2.0002";
        // Surrounding blanks are ignored and the comma counts as the decimal separator.
        QTest::newRow("blanks") << "  7,25 "
                                << "7.2500";
    }
    void parseAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        const auto c = Currency::parse(text);
        QVERIFY(c.has_value());
        QCOMPARE(c->toString(), canonical);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "12a";
        // Text with both a point and a comma is refused, not read as a thousands separator.
        QTest::newRow("two separators") << "1.234,5";
        QTest::newRow("sign only") << "-";
        // Nineteen nines already exceed the int64 range of about 9.22 × 10^18, even before scaling
        // by 10^4.
        QTest::newRow("overflow") << "9999999999999999999";
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!Currency::parse(text).has_value());
    }

    void arithmeticRoundsHalfToEven_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("product exact") << "12.5"
                                       << "*"
                                       << "3"
                                       << "37.5000";
        // The exact product 0.00005 is a tie, and it rounds to the even 0.0000.
        QTest::newRow("product tie down") << "0.0001"
                                          << "*"
                                          << "0.5"
                                          << "0.0000";
        QTest::newRow("product tie up") << "0.0003"
                                        << "*"
                                        << "0.5"
                                        << "0.0002";
        // 9.90 × 0.7 is exactly 6.93 in decimal, a product that binary floating point does not
        // give exactly.
        QTest::newRow("net price") << "9.90"
                                   << "*"
                                   << "0.7"
                                   << "6.9300";
        // The raw four-decimal values, 9 × 10^15 and 10^5, multiply to 9 × 10^20, beyond the int64
        // range. The exact result is still expected.
        QTest::newRow("big product") << "900000000000"
                                     << "*"
                                     << "10"
                                     << "9000000000000.0000";
        QTest::newRow("quotient") << "10"
                                  << "/"
                                  << "3"
                                  << "3.3333";
        // Half of 0.0001 is the tie 0.00005, which rounds to the even 0.0000.
        QTest::newRow("quotient tie") << "0.0001"
                                      << "/"
                                      << "2"
                                      << "0.0000";
        QTest::newRow("negative quotient") << "-10"
                                           << "/"
                                           << "3"
                                           << "-3.3333";
        QTest::newRow("sum") << "0.1"
                             << "+"
                             << "0.2"
                             << "0.3000";
    }
    void arithmeticRoundsHalfToEven()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Currency x = *Currency::parse(a);
        const Currency y = *Currency::parse(b);
        // "*" and "/" pick their operators, and any other op text adds.
        const Currency r = op == u"*" ? x * y : op == u"/" ? x / y : x + y;
        QCOMPARE(r.toString(), result);
    }

    void divisionByZeroThrows()
    {
        // A default-constructed Currency is expected to be zero, so dividing by it throws just as
        // dividing by the integer 0 does.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Currency::fromInt(1) / Currency());
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Currency::fromInt(1) / std::int64_t(0));
    }

    void scaledConversions()
    {
        QCOMPARE(Currency::fromScaled(12345, 2).toString(), QStringLiteral("123.4500"));
        // 1.234565 is a tie at the fifth decimal, and it goes to the even 6, giving 1.2346.
        QCOMPARE(Currency::fromScaled(1234565, 6).toString(), QStringLiteral("1.2346"));
        // 1.234545 is also a tie, but 4 is already even, so it stays at 1.2345.
        QCOMPARE(Currency::fromScaled(1234545, 6).toString(), QStringLiteral("1.2345"));
        // 234.5 hundredths round to the even 234. On the next line, 235.5 round up to 236.
        // Negative values mirror this, so -2.345 gives -234.
        QCOMPARE(Currency::parse(u"2.345")->toScaled(2), 234);
        QCOMPARE(Currency::parse(u"2.355")->toScaled(2), 236);
        QCOMPARE(Currency::parse(u"-2.345")->toScaled(2), -234);
    }
};

QTEST_GUILESS_MAIN(TstCurrency)
#include "tst_currency.moc"
