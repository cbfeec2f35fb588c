/*
 * Tests the formatting and parsing helpers in fmt. It covers number patterns applied to double,
 * Currency and qint64 values, and reading money, dates, times and date-times typed by the user. It
 * also covers edit masks (applying them, removing them and turning them into Qt input masks),
 * registration numbers, and the program's own locale. Most slots come in pairs: a slot named
 * X_data builds a table of named rows, and QtTest runs slot X once per row, fetching each column
 * with QFETCH. The locale-independence test changes the process-wide default QLocale and restores
 * it on leaving the slot, so later slots run under the original default.
 */
#include "base/Formatos.h"

#include <QScopeGuard>
#include <QTest>

#include <limits>

// Each private slot is a test case. A slot whose name ends in _data only supplies rows to the slot
// of the same name without the suffix.
class TstFormatos : public QObject
{
    Q_OBJECT

private slots:
    // The value column is text; `tipo` says which overload receives it:
    // 'd' double, 'c' Currency (exact), 'i' qint64.
    void numero_data()
    {
        // The order of these columns must match the order of the << operands in each newRow below,
        // because QtTest assigns the streamed values to the columns by position.
        QTest::addColumn<QString>("formato");
        QTest::addColumn<char>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");

        // A ',' in the pattern turns on thousands grouping. The output always uses '.' between
        // groups and ',' before decimals, so 1234.5 becomes 1.234,50.
        QTest::newRow("money grouping") << ",##0.00" << 'd' << "1234.5"
                                        << "1.234,50";
        QTest::newRow("money zero") << ",##0.00" << 'd' << "0"
                                    << "0,00";
        QTest::newRow("money negative millions") << ",##0.00" << 'd' << "-1234567.891"
                                                 << "-1.234.567,89";
        // 999.995 rounds to 1000.00. The carry adds an integer digit, and that digit must open a
        // new group: 1.000,00.
        QTest::newRow("carry into a new group") << ",##0.00" << 'd' << "999.995"
                                                << "1.000,00";
        QTest::newRow("four decimals") << ",##0.0000" << 'd' << "0.5"
                                       << "0,5000";
        QTest::newRow("percent is a literal") << "##0.00%" << 'd' << "12.5"
                                              << "12,50%";
        // Ties round away from zero, not to even: 2.5 gives 3 here, and -2.5 gives -3 in the next
        // row.
        QTest::newRow("half away from zero") << "0" << 'd' << "2.5"
                                             << "3";
        QTest::newRow("half away from zero, negative") << "0" << 'd' << "-2.5"
                                                       << "-3";
        QTest::newRow("tiny negative rounds away") << "0.00" << 'd' << "-0.005"
                                                   << "-0,01";
        // -0.004 rounds to zero at two decimals and loses its sign, while -0.005 in the row above
        // reaches -0,01 and keeps it.
        QTest::newRow("negative rounding to zero has no sign") << "0.00" << 'd' << "-0.004"
                                                               << "0,00";
        QTest::newRow("negative zero") << "0.00" << 'd' << "-0"
                                       << "0,00";
        // The double nearest to 2.675 lies slightly below it, yet the expected text is 2,68. The
        // rounding must therefore treat the value as the decimal tie it was written as.
        QTest::newRow("decimal tie not lost in binary") << "0.00" << 'd' << "2.675"
                                                        << "2,68";
        QTest::newRow("decimal tie not lost in binary 2") << "0.00" << 'd' << "1.005"
                                                          << "1,01";
        QTest::newRow("below the decimals") << "0.00" << 'd' << "0.0000001"
                                            << "0,00";
        // 1e15 is exactly representable as a double, so every one of its sixteen digits is
        // checked, along with five group separators.
        QTest::newRow("large double") << ",##0" << 'd' << "1e15"
                                      << "1.000.000.000.000.000";
        // A lone optional '#' prints nothing for zero, so the result is an empty string, not "0".
        QTest::newRow("optional digit of zero") << "#" << 'd' << "0"
                                                << "";
        QTest::newRow("optional decimals dropped with the point") << "0.##" << 'd' << "1"
                                                                  << "1";
        QTest::newRow("optional decimals kept when significant") << "0.##" << 'd' << "1.5"
                                                                 << "1,5";
        // With no integer placeholder, the zero before the decimal point is omitted: 0.5 prints as
        // ,50.
        QTest::newRow("no integer placeholder") << ".00" << 'd' << "0.5"
                                                << ",50";
        // The pattern has one integer placeholder, but all seven digits of 1234567 are printed
        // there and still grouped by three.
        QTest::newRow("extra digits at the first placeholder") << ",0" << 'd' << "1234567"
                                                               << "1.234.567";
        // The '-' is copied as a literal between placeholders, so the digits of 1234 fill 00-00 as
        // 12-34.
        QTest::newRow("literal between digits") << "00-00" << 'd' << "1234"
                                                << "12-34";
        // An empty pattern still gives the decimal comma, but with no grouping and no fixed
        // decimals.
        QTest::newRow("empty pattern") << "" << 'd' << "1234.5"
                                       << "1234,5";

        // These values reach the Currency overload through Currency::parse, so 1.2349 and 1.2350
        // are held exactly. The half-cent decision is made on the exact digits, with no binary
        // error.
        QTest::newRow("currency exact") << ",##0.00" << 'c' << "1234.5"
                                        << "1.234,50";
        QTest::newRow("currency below half") << ",##0.00" << 'c' << "1.2349"
                                             << "1,23";
        QTest::newRow("currency half up") << ",##0.00" << 'c' << "1.2350"
                                          << "1,24";
        QTest::newRow("currency half away, negative") << ",##0.00" << 'c' << "-1.2350"
                                                      << "-1,24";
        QTest::newRow("currency half cent") << ",##0.00" << 'c' << "0.0050"
                                            << "0,01";
        QTest::newRow("currency all decimals") << ",##0.0000" << 'c' << "-0.0001"
                                               << "-0,0001";
        // Currency keeps four decimals, so a six-decimal pattern is filled out with zeros: 1.5
        // gives 1,500000.
        QTest::newRow("currency more decimals than kept") << "0.000000" << 'c' << "1.5"
                                                          << "1,500000";
        // 922337203685477.5807 is the largest qint64 read with four implied decimals, the widest
        // value Currency can hold. It must print in full, and it must also round to 58 cents in
        // the next row.
        QTest::newRow("currency largest") << ",##0.0000" << 'c' << "922337203685477.5807"
                                          << "922.337.203.685.477,5807";
        QTest::newRow("currency largest rounded") << ",##0.00" << 'c' << "922337203685477.5807"
                                                  << "922.337.203.685.477,58";

        // Each '0' forces a digit, so 1 prints as 001. The ',' only shows once the value reaches
        // four digits, as in the next row.
        QTest::newRow("integer leading zeros") << "#,000" << 'i' << "1"
                                               << "001";
        QTest::newRow("integer grouped") << "#,000" << 'i' << "1234"
                                         << "1.234";
        QTest::newRow("integer with decimals") << "0.00" << 'i' << "7"
                                               << "7,00";
        QTest::newRow("integer percent") << "##0.00%" << 'i' << "50"
                                         << "50,00%";
        // The smallest qint64 has no positive counterpart in qint64. The row checks that its
        // digits and groups still come out whole.
        QTest::newRow("integer smallest") << ",##0" << 'i' << "-9223372036854775808"
                                          << "-9.223.372.036.854.775.808";
    }
    // Each branch parses the text column first. QVERIFY stops the row if the text does not parse,
    // so a typo in the table fails the row instead of formatting a default zero.
    void numero()
    {
        QFETCH(QString, formato);
        QFETCH(char, tipo);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QString obtido;
        if (tipo == 'd') {
            bool ok = false;
            const double v = valor.toDouble(&ok);
            QVERIFY(ok);
            obtido = fmt::numero(formato, v);
        } else if (tipo == 'c') {
            const auto v = Currency::parse(valor);
            QVERIFY(v.has_value());
            obtido = fmt::numero(formato, *v);
        } else {
            bool ok = false;
            const qint64 v = valor.toLongLong(&ok);
            QVERIFY(ok);
            obtido = fmt::numero(formato, v);
        }
        QCOMPARE(obtido, esperado);
    }

    void lerMoeda_data()
    {
        QTest::addColumn<QString>("texto");
        // The expected value is compared with Currency::toString, which writes four decimals with
        // a '.' point, as in 1234.5600.
        QTest::addColumn<QString>("esperado"); // canonical text, empty for none

        QTest::newRow("grouped") << "1.234,56"
                                 << "1234.5600";
        QTest::newRow("plain") << "1234,56"
                               << "1234.5600";
        QTest::newRow("negative") << "-3,5"
                                  << "-3.5000";
        QTest::newRow("plus and blanks") << " +7 "
                                         << "7.0000";
        QTest::newRow("millions") << "1.234.567,8"
                                  << "1234567.8000";
        // A dot followed by three digits after a nonzero integer part is read as grouping (1.234
        // gives 1234). A dot followed by other digit counts, as in 3.5, is read as the decimal
        // point.
        QTest::newRow("grouping without decimals") << "1.234"
                                                   << "1234.0000";
        QTest::newRow("keypad dot as decimal") << "3.5"
                                               << "3.5000";
        // 0.250 is decimal even though three digits follow the dot, because a group cannot come
        // after a leading zero.
        QTest::newRow("keypad dot after zero") << "0.250"
                                               << "0.2500";
        QTest::newRow("fraction only") << ",5"
                                       << "0.5000";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("sign only") << "-"
                                   << "";
        // A group of two digits before the comma is rejected, not silently joined into 1234,5.
        QTest::newRow("misplaced grouping") << "12.34,5"
                                            << "";
        QTest::newRow("two dots not grouping") << "1.5.6"
                                               << "";
        QTest::newRow("dot after comma") << "1,234.5"
                                         << "";
        QTest::newRow("two commas") << "1,2,3"
                                    << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        // Any character other than digits, sign, blanks, '.' and ',' rejects the whole text, as
        // the currency symbol here shows.
        QTest::newRow("currency symbol") << "R$ 5,00"
                                         << "";
    }
    void lerMoeda()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        const auto v = fmt::lerMoeda(texto);
        // Whether a value was returned is compared first, so a text that parses where none was
        // expected fails even before its value is checked.
        QCOMPARE(v.has_value(), !esperado.isEmpty());
        if (v) {
            QCOMPARE(v->toString(), esperado);
        }
    }

    void lerData_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QDate>("esperado");
        // A fixed today makes the two-digit-year window and the omitted year independent of the
        // day the tests run.
        const QDate hoje(2026, 3, 15);

        QTest::newRow("full") << "05/03/2026" << hoje << QDate(2026, 3, 5);
        QTest::newRow("single digits") << "5/3/2026" << hoje << QDate(2026, 3, 5);
        QTest::newRow("leap day") << "29/02/2024" << hoje << QDate(2024, 2, 29);
        QTest::newRow("blanks around") << " 05/03/2026 " << hoje << QDate(2026, 3, 5);
        QTest::newRow("masked edit with short year") << "15/03/26  " << hoje << QDate(2026, 3, 15);
        QTest::newRow("two-digit year, this century") << "1/2/26" << hoje << QDate(2026, 2, 1);
        // Two-digit years fall in the span from fifty years back to forty-nine ahead. With today
        // in 2026, 76 gives 1976 and 75 gives 2075.
        QTest::newRow("two-digit year, 50 back") << "31/12/76" << hoje << QDate(1976, 12, 31);
        QTest::newRow("two-digit year, ahead") << "1/1/75" << hoje << QDate(2075, 1, 1);
        QTest::newRow("two-digit year 00") << "01/01/00" << hoje << QDate(2000, 1, 1);
        // The same span moves with today. In 2080, 29 gives 2129 (2080 + 49), while 30 gives 2030
        // (2080 − 50).
        QTest::newRow("window moves with today") << "1/1/29" << QDate(2080, 1, 1) << QDate(2129, 1, 1);
        QTest::newRow("window moves with today 2") << "1/1/30" << QDate(2080, 1, 1) << QDate(2030, 1, 1);
        QTest::newRow("year omitted") << "15/3" << hoje << QDate(2026, 3, 15);
        // A year written with four digits is taken literally and never windowed, so 0026 is the
        // year 26.
        QTest::newRow("four-digit year kept") << "1/1/0026" << hoje << QDate(26, 1, 1);

        QTest::newRow("no such day") << "31/02/2026" << hoje << QDate();
        QTest::newRow("not a leap year") << "29/02/2025" << hoje << QDate();
        QTest::newRow("month 13") << "05/13/2026" << hoje << QDate();
        QTest::newRow("day 0") << "00/01/2026" << hoje << QDate();
        // Year 0 does not exist in QDate, so 0000 gives an invalid date.
        QTest::newRow("year 0") << "1/1/0000" << hoje << QDate();
        QTest::newRow("empty") << "" << hoje << QDate();
        // This is the text of an empty masked date edit: blanks and slashes only. It reads as no
        // date, not as an error in a part.
        QTest::newRow("empty masked edit") << "  /  /    " << hoje << QDate();
        QTest::newRow("other separator") << "05-03-2026" << hoje << QDate();
        QTest::newRow("five-digit year") << "5/3/20266" << hoje << QDate();
        QTest::newRow("empty part") << "5//2026" << hoje << QDate();
        QTest::newRow("too many parts") << "5/3/2026/1" << hoje << QDate();
        QTest::newRow("letters") << "a/3/2026" << hoje << QDate();
        // Blanks are trimmed around the whole text but rejected inside a part.
        QTest::newRow("blank inside") << "05/03/ 26" << hoje << QDate();
    }
    void lerData()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, hoje);
        QFETCH(QDate, esperado);
        // today is passed in explicitly, so lerData never reads the clock here.
        QCOMPARE(fmt::lerData(texto, hoje), esperado);
    }

    void lerHora_data()
    {
        QTest::addColumn<QString>("texto");
        // Seconds are optional, and hours run from 0 to 23 only. Parts longer than two digits,
        // such as 007, are rejected.
        QTest::addColumn<QTime>("esperado");

        QTest::newRow("full") << "07:05:09" << QTime(7, 5, 9);
        QTest::newRow("no seconds, single digits") << "7:5" << QTime(7, 5);
        QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
        QTest::newRow("blanks around") << " 08:30 " << QTime(8, 30);
        QTest::newRow("hour 24") << "24:00" << QTime();
        QTest::newRow("minute 60") << "12:60" << QTime();
        QTest::newRow("hour only") << "12" << QTime();
        QTest::newRow("too many parts") << "1:2:3:4" << QTime();
        QTest::newRow("empty") << "" << QTime();
        QTest::newRow("three digits") << "007:00" << QTime();
    }
    void lerHora()
    {
        QFETCH(QString, texto);
        QFETCH(QTime, esperado);
        QCOMPARE(fmt::lerHora(texto), esperado);
    }

    void lerDataHora_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("esperado");

        QTest::newRow("date and time") << "05/03/2026 07:05:09" << QDateTime(QDate(2026, 3, 5), QTime(7, 5, 9));
        // A date with no time gives midnight, not an invalid value.
        QTest::newRow("date only is midnight") << "05/03/2026" << QDateTime(QDate(2026, 3, 5), QTime(0, 0));
        QTest::newRow("bad time") << "05/03/2026 25:00" << QDateTime();
        QTest::newRow("bad date") << "31/02/2026 10:00" << QDateTime();
        // Anything after the time invalidates the whole text, not just the trailing part.
        QTest::newRow("trailing text") << "05/03/2026 10:00 x" << QDateTime();
    }
    void lerDataHora()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, esperado);
        // The reference day is fixed so that the date part is read the same way on any run date.
        QCOMPARE(fmt::lerDataHora(texto, QDate(2026, 3, 15)), esperado);
    }

    void aplicarMascara_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("valor");
        // Digits of the value fill the placeholders in order. Missing digits become the mask's
        // blank, and digits beyond the last placeholder are dropped.
        QTest::addColumn<QString>("esperado");

        QTest::newRow("CEP") << fmt::MascaraCEP.toString() << "01310100"
                             << "01310-100";
        QTest::newRow("phone") << fmt::MascaraFone.toString() << "1133334444"
                               << "11 3333 4444";
        QTest::newRow("seller phone") << fmt::MascaraFoneVendedor.toString() << "1133334444"
                                      << "(11) 3333-4444";
        QTest::newRow("CPF") << fmt::MascaraCPF.toString() << "12345678909"
                             << "123.456.789-09";
        QTest::newRow("CNPJ") << fmt::MascaraCNPJ.toString() << "11222333000181"
                              << "11.222.333/0001-81";
        // 0131 fills only four of the CEP's eight places, so the remaining places print as blanks
        // around the literal '-'.
        QTest::newRow("short value leaves blanks") << fmt::MascaraCEP.toString() << "0131"
                                                   << "0131 -   ";
        QTest::newRow("empty value") << fmt::MascaraCPF.toString() << ""
                                     << "   .   .   -  ";
        QTest::newRow("extra digits dropped") << fmt::MascaraCEP.toString() << "0131010099"
                                              << "01310-100";
        // A literal already present at its position in the value is consumed, not taken as a
        // digit. A formatted value therefore comes back unchanged.
        QTest::newRow("value already with literals") << fmt::MascaraCEP.toString() << "01310-100"
                                                     << "01310-100";
        // The date mask keeps its literals in the stored value, so a stored text with slashes and
        // blanks passes through as it is.
        QTest::newRow("stored literals") << fmt::MascaraData.toString() << "15/03/2026"
                                         << "15/03/2026";
        QTest::newRow("stored literals, blanks kept") << fmt::MascaraData.toString() << "15/  /2026"
                                                      << "15/  /2026";
        QTest::newRow("stored literals, digits only") << fmt::MascaraData.toString() << "15032026"
                                                      << "15/03/2026";
        // A mask with no blank character given uses '_' for unfilled places.
        QTest::newRow("default blank") << "99-99"
                                       << "12"
                                       << "12-__";
    }
    void aplicarMascara()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QCOMPARE(fmt::aplicarMascara(mascara, valor), esperado);
    }

    // The registration number chooses its mask by its length; any other
    // length (a foreign or mistyped number) prints as stored.
    void documento()
    {
        // The mask is chosen by length alone: 11 characters get the CPF mask and 14 get the CNPJ
        // mask. Any other length, including 13 digits, a partly formatted number or an empty text,
        // is returned unchanged.
        const char *const casos[][2] = {
            {"12345678909", "123.456.789-09"},
            {"11222333000181", "11.222.333/0001-81"},
            {"1122233300018", "1122233300018"},
            {"123.456.789-0", "123.456.789-0"},
            {"", ""},
        };
        for (const auto &c : casos) {
            QCOMPARE(fmt::documento(QString::fromLatin1(c[0])), QString::fromLatin1(c[1]));
        }
    }

    void removerMascara_data()
    {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");

        // The reverse of aplicarMascara: the mask's literals and blanks are taken out, and the
        // typed digits are kept in order.
        QTest::newRow("CEP") << fmt::MascaraCEP.toString() << "01310-100"
                             << "01310100";
        QTest::newRow("CEP partly typed") << fmt::MascaraCEP.toString() << "0131 -   "
                                          << "0131";
        QTest::newRow("phone partly typed") << fmt::MascaraFone.toString() << "11 3333 4   "
                                            << "1133334";
        // A blank in the first place means no digit was typed there, so the result has nine
        // digits, not ten.
        QTest::newRow("phone skipped position") << fmt::MascaraFone.toString() << " 1 3333 4444"
                                                << "133334444";
        // This text is one character longer than the mask and does not line up with it, but all
        // ten digits are still recovered.
        QTest::newRow("phone not lined up") << fmt::MascaraFone.toString() << " 11 3333 4444"
                                            << "1133334444";
        QTest::newRow("phone without blanks") << fmt::MascaraFone.toString() << "11 33 "
                                              << "1133";
        QTest::newRow("seller phone") << fmt::MascaraFoneVendedor.toString() << "(11) 3333-4444"
                                      << "1133334444";
        QTest::newRow("CPF without blanks") << fmt::MascaraCPF.toString() << "123.456.789-0"
                                            << "1234567890";
        QTest::newRow("CNPJ") << fmt::MascaraCNPJ.toString() << "11.222.333/0001-81"
                              << "11222333000181";
        // Only as many digits as the mask has places are kept, so the ninth pasted digit is
        // dropped.
        QTest::newRow("pasted too many digits") << fmt::MascaraCEP.toString() << "013101009"
                                                << "01310100";
        QTest::newRow("nothing typed") << fmt::MascaraCEP.toString() << "     -   "
                                       << "";
        QTest::newRow("empty") << fmt::MascaraCEP.toString() << ""
                               << "";
        // When a mask stores its literals, the result keeps the slashes and pads the text to the
        // full mask length with blanks. Only a text with nothing typed becomes empty.
        QTest::newRow("stored literals") << fmt::MascaraData.toString() << "15/03/2026"
                                         << "15/03/2026";
        QTest::newRow("stored literals partly typed") << fmt::MascaraData.toString() << "15/03/    "
                                                      << "15/03/    ";
        QTest::newRow("stored literals without blanks") << fmt::MascaraData.toString() << "15/03/"
                                                        << "15/03/    ";
        QTest::newRow("stored literals, nothing typed") << fmt::MascaraData.toString() << "  /  /    "
                                                        << "";
    }
    void removerMascara()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(fmt::removerMascara(mascara, texto), esperado);
    }

    void mascaraQt_data()
    {
        QTest::addColumn<QString>("mascara");
        // The result uses QLineEdit input-mask syntax: '0' for a required digit, then ';' and the
        // blank character.
        QTest::addColumn<QString>("esperado");

        QTest::newRow("CEP") << fmt::MascaraCEP.toString() << "00000-000; ";
        QTest::newRow("phone") << fmt::MascaraFone.toString() << "00 0000 0000; ";
        QTest::newRow("seller phone") << fmt::MascaraFoneVendedor.toString() << "(00) 0000-0000; ";
        QTest::newRow("CPF") << fmt::MascaraCPF.toString() << "000.000.000-00; ";
        QTest::newRow("CNPJ") << fmt::MascaraCNPJ.toString() << "00.000.000/0000-00; ";
        QTest::newRow("date") << fmt::MascaraData.toString() << "00/00/0000; ";
        // Characters that Qt's mask syntax would read as codes are escaped with a backslash so
        // they print as themselves.
        QTest::newRow("literals that are mask characters") << "A0#>9\\;1;*"
                                                           << "\\A\\0\\#\\>0\\\\;*";
        // Without a blank character in the mask, the Qt mask gets '_', as aplicarMascara uses.
        QTest::newRow("default blank") << "99"
                                       << "00;_";
    }
    void mascaraQt()
    {
        QFETCH(QString, mascara);
        QFETCH(QString, esperado);
        QCOMPARE(fmt::mascaraQt(mascara), esperado);
    }

    void localidadeDoPrograma()
    {
        // The program's locale fixes '.' grouping, ',' decimals and day/month/year dates for both
        // output and input, whatever the system locale is.
        const QLocale l = fmt::localidade();
        QCOMPARE(l.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
        QCOMPARE(l.toString(-1234567.891, 'f', 2), QStringLiteral("-1.234.567,89"));
        QCOMPARE(l.toString(qint64(1234)), QStringLiteral("1.234"));
        QCOMPARE(l.toDouble(QStringLiteral("1.234,5")), 1234.5);
        QCOMPARE(l.toString(QDate(2026, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2026"));
    }

    // Whatever locale is the default, the texts are the same.
    void independeDoLocal_data()
    {
        QTest::addColumn<QLocale>("local");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
    }
    void independeDoLocal()
    {
        QFETCH(QLocale, local);
        // A default-constructed QLocale is a copy of the current default. Taking it before
        // setDefault lets the guard put the original back.
        const QLocale anterior;
        QLocale::setDefault(local);
        // A failing QCOMPARE returns from the slot early. The scope guard restores the default
        // locale even then, so no later row or slot runs under the changed locale.
        const auto restaurar = qScopeGuard([&] { QLocale::setDefault(anterior); });

        QCOMPARE(fmt::numero(u",##0.00", -1234567.891), QStringLiteral("-1.234.567,89"));
        // fromRaw counts ten-thousandths, so 12345000 is 1234.5 and prints as 1.234,50.
        QCOMPARE(fmt::moeda(Currency::fromRaw(12345000)), QStringLiteral("1.234,50"));
        QCOMPARE(fmt::numero(u"#,000", 1234), QStringLiteral("1.234"));
        QCOMPARE(fmt::data(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(fmt::hora(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
        QCOMPARE(fmt::dataHora(QDateTime(QDate(2026, 3, 5), QTime(17, 5, 9))), QStringLiteral("05/03/2026 17:05:09"));
        QCOMPARE(fmt::lerData(u"05/03/26", QDate(2026, 1, 1)), QDate(2026, 3, 5));
        QCOMPARE(fmt::lerHora(u"17:05:09"), QTime(17, 5, 9));
        // The value_or fallback keeps the comparison well formed if parsing fails. A parsed
        // 1.234,56 is 12345600 in raw units.
        QCOMPARE(fmt::lerMoeda(u"1.234,56").value_or(Currency()), Currency::fromRaw(12345600));
        QCOMPARE(fmt::aplicarMascara(fmt::MascaraCPF, u"12345678909"), QStringLiteral("123.456.789-09"));
    }

    void textoVazioParaDataInvalida()
    {
        // Invalid dates and times format as empty text, not as a placeholder string.
        QCOMPARE(fmt::data(QDate()), QString());
        QCOMPARE(fmt::hora(QTime()), QString());
        QCOMPARE(fmt::dataHora(QDateTime()), QString());
    }
};

// No widgets are used, so a QCoreApplication is enough to run the tests.
QTEST_GUILESS_MAIN(TstFormatos)
#include "tst_formatos.moc"
