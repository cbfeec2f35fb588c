#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QtGlobal>

#include <optional>

// The regional formats of the whole program. Every date, time and money text
// is written and read here with fixed rules, whatever the workstation's
// locale: "." groups thousands, "," separates decimals, dates are
// "dd/mm/yyyy", times "hh:mm:ss", money has no currency symbol, two decimals
// and a leading minus sign.
namespace fmt {

// The locale the program installs with QLocale::setDefault at start, so that
// Qt's own number output (spin boxes, QLocale::toString) follows the same
// separators: 1234.5 with two decimals is "1.234,50".
QLocale localidade();

// Loads Qt's own Brazilian Portuguese texts (the standard dialogs: files,
// printing, fonts, colours, message-box buttons; the command-line help of
// velto-db). False when they are not installed; Qt's English texts remain.
bool instalarTraducoesQt();

// ---- Dates and times -------------------------------------------------------

QString data(QDate d);                 // "dd/MM/yyyy"; empty when invalid
QString hora(QTime t);                 // "hh:mm:ss"; empty when invalid
QString dataHora(const QDateTime &dt); // "dd/MM/yyyy hh:mm:ss"; empty when invalid

// A typed date "d/m/y": day and month of one or two digits, the year of one
// to four digits. A year of one or two digits falls in the century that
// puts it within 50 years of `hoje` (with 2026: 76 is 1976, 75 is 2075).
// Without the year ("15/3") the year of `hoje` is taken. Blanks around the
// text are ignored. Returns an invalid QDate for anything else, including
// days that do not exist ("31/02/2026").
QDate lerData(QStringView texto, QDate hoje = QDate::currentDate());

// A typed time "h:m" or "h:m:s", each part of one or two digits. Returns an
// invalid QTime for anything else.
QTime lerHora(QStringView texto);

// A date, optionally followed by blanks and a time. Without a time the
// result is at midnight. Returns an invalid QDateTime for anything else.
QDateTime lerDataHora(QStringView texto, QDate hoje = QDate::currentDate());

// ---- Number patterns -------------------------------------------------------

// Display and entry formats of money.
inline constexpr QStringView FormatoMoeda = u",##0.00";
inline constexpr QStringView FormatoEntradaMoeda = u"0.00";

// Formats a number with a pattern: "0" is a digit always shown, "#" a digit
// shown only when significant, the first "." is the place of the decimal
// separator, a "," anywhere before it groups the thousands, any other
// character is printed as it is ("%" does not scale the value). Integer
// digits beyond the pattern's placeholders are all printed at the first
// one. The value is rounded half away from zero to the number of decimal
// placeholders; the decimal separator is printed only when a decimal
// digit follows it. A negative value that does not round to zero gets a
// leading "-". Output separators are "," for decimals and "." for
// thousands. An empty pattern prints every significant digit.
QString numero(QStringView formato, Currency valor); // exact
QString numero(QStringView formato, qint64 valor);
QString numero(QStringView formato, int valor);
// Doubles are taken at 15 significant digits before rounding, so 2.675
// prints as "2,68" with two decimals.
QString numero(QStringView formato, double valor);

// Money in the display format ",##0.00".
QString moeda(Currency valor);

// Money typed by a user in the entry format: optional sign, digits, "." as
// thousands separator and "," as decimal separator ("1.234,56", "1234,56",
// "-3,5"). Dots count as grouping only when they split the integer part
// into groups of three after a first group without a leading zero; a
// single dot that does not ("3.5", "0.25") is taken as the decimal
// separator, since the numeric keypad types it. Decimals beyond four are
// rounded as Currency::parse does. Empty or malformed text gives none.
std::optional<Currency> lerMoeda(QStringView texto);

// ---- Edit masks ------------------------------------------------------------

// A mask has three sections separated by ";": the pattern, in which "9" is
// a digit position and any other character a literal; "0" when the
// literals are not stored with the value, "1" when they are; and the
// character shown for an empty position. Missing sections mean stored
// literals and "_".
inline constexpr QStringView MascaraCEP = u"99999-999;0; ";
inline constexpr QStringView MascaraFone = u"99 9999 9999;0; ";
inline constexpr QStringView MascaraFoneVendedor = u"(99) 9999-9999;0; ";
inline constexpr QStringView MascaraCPF = u"999.999.999-99;0; ";
inline constexpr QStringView MascaraCNPJ = u"99.999.999/9999-99;0; ";
inline constexpr QStringView MascaraData = u"99/99/9999;1; ";

// The text shown for a stored value: its digits go into the digit
// positions from the left, the literals are inserted, positions without a
// digit show the blank character and extra digits are dropped. A value
// stored with its literals in place is shown as it is, its blanks kept.
QString aplicarMascara(QStringView mascara, QStringView valor);

// The mask of a document number by its length: the CPF mask for 11
// characters, the CNPJ mask for 14, none (empty) for any other length.
QStringView mascaraDocumento(QStringView numero);

// A document number (CPF or CNPJ) as printed: 11 characters with the CPF
// mask, 14 with the CNPJ mask, any other length as stored.
QString documento(QStringView numero);

// What is stored for text typed into the mask. Without stored literals:
// the digits typed into digit positions ("01310-100" gives "01310100").
// With stored literals: the text as shown. Text that does not line up with
// the pattern (such as a line edit's text without its blanks) gives its
// digits placed from the left. Text with no digit at all gives "".
QString removerMascara(QStringView mascara, QStringView texto);

// The same mask as a QLineEdit input mask: each digit position becomes an
// optional digit, literals that are input-mask characters are escaped, and
// the blank character follows the ";".
QString mascaraQt(QStringView mascara);

} // namespace fmt
