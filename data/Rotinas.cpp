/*
 * Stateless helpers for text cleanup and padding, for splitting bytes into lines, for
 * fixed-delimiter fields, for CPF and CNPJ check digits, and for whole-file reading and writing.
 * Bytes become text through a byte-order mark, Windows-1252, or one character per byte. The
 * anonymous-namespace helpers are shared: aparar trims for RemoverAcentos and CompletarZeros,
 * exigirDigitos guards all digit arithmetic, and completarDigitos serves both validation and
 * generation. Writing goes through QSaveFile, so nothing replaces the target until commit
 * succeeds.
 */
#include "data/Rotinas.h"

#include "base/Erro.h"
#include "db/Win1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringConverter>

#include <array>

namespace {

// Trims blanks and control characters from both ends.
QString aparar(const QString &text)
{
    // Any code unit up to 32 counts as blank, so tabs, CR, LF and NUL are trimmed too; an
    // all-blank text gives empty text.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Throws the conversion error for the first character that is not a digit.
void exigirDigitos(const QString &text)
{
    // Empty text passes, since there is no character to reject.
    for (const QChar c : text) {
        if (!ehDigito(c)) {
            throw Erro(QStringLiteral("'%1' não é um número válido").arg(c));
        }
    }
}

// One modulo-11 check digit of the first weights.size() digits of `digits`.
template <std::size_t N>
QChar digitoVerificador(const QString &digits, const std::array<int, N> &weights)
{
    // `digits` must hold at least N characters, all digits. Remainders 0 and 1 give 11 and 10,
    // both mapped to 0; a remainder of 3 gives 8.
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
        sum += (digits.at(qsizetype(i)).unicode() - u'0') * weights[i];
    }
    const int digit = 11 - sum % 11;
    return QChar(u'0' + (digit >= 10 ? 0 : digit));
}

// Each second table is one weight longer than the first, so the second check digit also covers the
// first.
constexpr std::array<int, 9> PesosCpf1{10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 10> PesosCpf2{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 12> PesosCnpj1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 13> PesosCnpj2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};

// `base` followed by its two check digits; `base` holds only digits.
template <std::size_t N1, std::size_t N2>
QString completarDigitos(QString base, const std::array<int, N1> &first, const std::array<int, N2> &second)
{
    // The second digit is computed only after the first is appended, because its weights reach
    // that position.
    base.append(digitoVerificador(base, first));
    base.append(digitoVerificador(base, second));
    return base;
}

} // namespace

QString RemoverAcentos(const QString &text)
{
    // Both strings are matched position by position, so they must stay the same length; characters
    // not in `from` pass through unchanged to the range test.
    static const QString from = QStringLiteral("àèìòùâêîôûãõáéíóúäëïöüçÀÈÌÒÙÂÊÎÔÛÃÕÁÉÍÓÚÄËÏÖÜÇ;ªº|\"");
    static const QString to = QStringLiteral("aeiouaeiouaoaeiouaeioucAEIOUAEIOUAOAEIOUAEIOUC,....");
    Q_ASSERT(from.size() == to.size());

    const QString trimmed = aparar(text);
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const qsizetype at = from.indexOf(c);
        QChar out = at >= 0 ? to.at(at) : c;
        if (out.unicode() < 32 || out.unicode() > 126) {
            out = u' ';
        }
        // Control characters turned into blanks collapse as well: "A\r\nB" becomes "A B".
        if (out == u' ' && result.endsWith(u' ')) {
            continue; // no two blanks side by side
        }
        result.append(out);
    }
    return result;
}

QString SomenteNumeros(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (ehDigito(c)) {
            digits.append(c);
        }
    }
    return digits;
}

// No separator is added between conditions: "X = 1 " then "Y = 2 " give "WHERE X = 1 AND Y = 2 ".
void AdicionarCondicao(bool flag, QString &where, const QString &condition)
{
    if (!flag) {
        return;
    }
    where += where.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ");
    where += condition;
}

int ContarCaractere(const QString &text, QChar c)
{
    return int(text.count(c));
}

// A CR LF pair counts as one break because the LF is skipped; a lone CR or LF each break.
// "a\r\n\nb" gives "a", "" and "b", and empty text gives no lines.
QStringList DividirLinhas(const QString &texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        linhas.append(texto.mid(inicio, i - inicio));
        if (c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n') {
            ++i;
        }
        inicio = i + 1;
    }
    if (inicio < n) {
        linhas.append(texto.mid(inicio));
    }
    return linhas;
}

QString TextoPelaMarca(const QByteArray &dados, bool *temMarca)
{
    const auto marca = QStringConverter::encodingForData(dados);
    if (temMarca) {
        *temMarca = marca.has_value();
    }
    if (!marca) {
        return QString();
    }
    // Invalid sequences become nulls rather than stopping the decode; the decoder can leave the
    // mark in the text, so it is removed afterwards.
    QStringDecoder decodificador(*marca, QStringConverter::Flag::ConvertInvalidToNull);
    QString texto = decodificador.decode(dados);
    if (texto.startsWith(QChar::ByteOrderMark)) {
        texto.remove(0, 1);
    }
    return texto;
}

QStringList LinhasDeTexto(const QByteArray &dados)
{
    bool marca = false;
    QString texto = TextoPelaMarca(dados, &marca);
    // Without a mark the same bytes are decoded as Windows-1252 instead.
    return DividirLinhas(marca ? texto : fromWin1252(dados));
}

QStringList LinhasPorByte(QByteArray dados)
{
    // Dropping zeros first lets two-byte ASCII read as letters: "A\0B\0" becomes "AB".
    dados.removeIf([](char b) { return b == '\0'; });
    return DividirLinhas(QString::fromLatin1(dados)); // byte n becomes the character with code n
}

QByteArray LerArquivo(const QString &path)
{
    QFile file(path);
    // Opening and reading fail separately, each with the path and Qt's error text.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\".\n%2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Erro(QStringLiteral("Não foi possível ler o arquivo \"%1\".\n%2").arg(path, file.errorString()));
    }
    return bytes;
}

void CarregarArquivoTexto(const QString &path, QStringList &lines)
{
    lines = LinhasPorByte(LerArquivo(path));
}

QString CompletarDireita(const QString &text, int width)
{
    return text.leftJustified(width, u' ');
}

QString CompletarEsquerda(const QString &text, int width)
{
    return text.rightJustified(width, u' ');
}

QString ExtrairCampo(const QString &line, int field, QChar delimiter)
{
    const QStringList pieces = line.split(delimiter, Qt::KeepEmptyParts);
    // Fields count from 1 and empty pieces are kept: "a;;b" has three fields, field 2 is empty,
    // and field 4 throws.
    if (field < 1 || field > pieces.size()) {
        throw Erro(QStringLiteral("A linha não tem o campo %1 (tem %2 campos separados por \"%3\"):\n%4")
                       .arg(QString::number(field), QString::number(pieces.size()), QString(delimiter), line));
    }
    return pieces.at(field - 1).trimmed();
}

QString CompletarZeros(const QString &text, int width)
{
    // "  42 " at width 5 gives "00042"; "123456" at width 4 gives "3456".
    if (width <= 0) {
        return QString();
    }
    return aparar(text).rightJustified(width, u'0').right(width);
}

bool ValidarCPF(const QString &cpf)
{
    exigirDigitos(cpf);
    // The digit check runs before the length check, so "12a" throws rather than returning false.
    if (cpf.size() != 11) {
        return false;
    }
    // The number is rebuilt from its first nine digits and compared whole.
    return completarDigitos(cpf.left(9), PesosCpf1, PesosCpf2) == cpf;
}

bool ValidarCNPJ(const QString &cnpj)
{
    exigirDigitos(cnpj);
    if (cnpj.size() != 14) {
        return false;
    }
    return completarDigitos(cnpj.left(12), PesosCnpj1, PesosCnpj2) == cnpj;
}

QString DigitosCPF(const QString &nine)
{
    exigirDigitos(nine);
    // As in validation, a non-digit raises the conversion error before the length error.
    if (nine.size() != 9) {
        throw Erro(QStringLiteral("A base do CPF tem 9 dígitos: \"%1\"").arg(nine));
    }
    return completarDigitos(nine, PesosCpf1, PesosCpf2);
}

QString DigitosCNPJ(const QString &twelve)
{
    exigirDigitos(twelve);
    if (twelve.size() != 12) {
        throw Erro(QStringLiteral("A base do CNPJ tem 12 dígitos: \"%1\"").arg(twelve));
    }
    return completarDigitos(twelve, PesosCnpj1, PesosCnpj2);
}

QString PastaMeusDocumentos()
{
    // An unknown location gives empty text, which passes through unchanged.
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    path = QDir::toNativeSeparators(QDir::cleanPath(path));
    while (path.endsWith(QDir::separator())) {
        path.chop(1);
    }
    // The classic limit of a path on the desktop; a longer one counts as
    // unknown rather than being cut into a wrong folder.
    return path.size() > 260 ? QString() : path;
}

void GravarArquivo(const QString &arquivo, const std::function<void(QIODevice &)> &escrever)
{
    QSaveFile f(arquivo);
    if (f.open(QIODevice::WriteOnly)) {
        escrever(f); // a failure here leaves the temporary file to QSaveFile, which removes it
        // Flushed first: a failure of the last buffered bytes (a full disk)
        // must not reach commit, which would replace the file with a part of it.
        if (f.error() == QFileDevice::NoError && f.flush() && f.commit()) {
            return;
        }
    }
    // Reached when opening, writing, flushing or committing fails, with the save file's last error
    // text.
    throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

void GravarArquivo(const QString &arquivo, const QByteArray &dados)
{
    // The bytes go out in one write through the general overload, which checks the error, flushes
    // and commits.
    GravarArquivo(arquivo, [&dados](QIODevice &f) { f.write(dados); });
}

QString VersaoArquivo(const QString &path)
{
    // Without an application object the program's own path cannot be known, so nothing matches.
    if (QCoreApplication::instance() == nullptr || path.isEmpty()) {
        return QString();
    }
    // canonicalFilePath resolves links and gives empty text for a missing file, which the isEmpty
    // test keeps from matching.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !file.isEmpty() && file == program ? QStringLiteral(VELTO_VERSION) : QString();
}
