#include "base/Formatos.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QList>

#include <cmath>

namespace fmt {

QLocale localidade()
{
    // Brazilian Portuguese already groups with "." and separates decimals
    // with ","; the options are set explicitly so that grouping stays on.
    QLocale l(QLocale::Portuguese, QLocale::Brazil);
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l;
}

// ---- Dates and times -------------------------------------------------------

// QDate/QTime::toString with a format string uses no locale, so these texts
// never change with the workstation's settings.
QString data(QDate d)
{
    return d.isValid() ? d.toString(u"dd/MM/yyyy") : QString();
}

QString hora(QTime t)
{
    return t.isValid() ? t.toString(u"hh:mm:ss") : QString();
}

QString dataHora(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(u"dd/MM/yyyy hh:mm:ss") : QString();
}

namespace {

// A run of 1..maxDigits ASCII digits, or -1.
int parteNumerica(QStringView s, int maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits) {
        return -1;
    }
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return -1;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

} // namespace

QDate lerData(QStringView texto, QDate hoje)
{
    const QList<QStringView> partes = texto.trimmed().split(u'/');
    if (partes.size() < 2 || partes.size() > 3) {
        return {};
    }
    const int dia = parteNumerica(partes[0], 2);
    const int mes = parteNumerica(partes[1], 2);
    int ano = hoje.year();
    if (partes.size() == 3) {
        ano = parteNumerica(partes[2], 4);
        if (ano < 0) {
            return {};
        }
        if (partes[2].size() <= 2) {
            // Century window of 50 years around the current year: the year
            // goes into the century of (current - 50) and moves on by a
            // century when it would fall before that threshold.
            const int limite = hoje.year() - 50;
            ano += limite - limite % 100;
            if (ano < limite) {
                ano += 100;
            }
        }
    }
    if (dia < 0 || mes < 0 || ano < 1) {
        return {};
    }
    return QDate(ano, mes, dia); // invalid for days that do not exist
}

QTime lerHora(QStringView texto)
{
    const QList<QStringView> partes = texto.trimmed().split(u':');
    if (partes.size() < 2 || partes.size() > 3) {
        return {};
    }
    const int h = parteNumerica(partes[0], 2);
    const int m = parteNumerica(partes[1], 2);
    const int s = partes.size() == 3 ? parteNumerica(partes[2], 2) : 0;
    if (h < 0 || m < 0 || s < 0) {
        return {};
    }
    return QTime(h, m, s); // invalid beyond 23:59:59
}

QDateTime lerDataHora(QStringView texto, QDate hoje)
{
    texto = texto.trimmed();
    qsizetype espaco = 0;
    while (espaco < texto.size() && !texto[espaco].isSpace()) {
        ++espaco;
    }
    const QDate d = lerData(texto.first(espaco), hoje);
    if (!d.isValid()) {
        return {};
    }
    const QStringView resto = texto.sliced(espaco).trimmed();
    if (resto.isEmpty()) {
        return QDateTime(d, QTime(0, 0));
    }
    const QTime t = lerHora(resto);
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

// ---- Number patterns -------------------------------------------------------

namespace {

// A number as decimal digit text, so rounding for display is exact.
struct Decimal {
    bool negativo = false;
    QByteArray inteiros; // may have leading zeros or be empty
    QByteArray decimais; // may have trailing zeros or be empty
};

Decimal deInteiro(bool negativo, unsigned long long magnitude)
{
    return {negativo, QByteArray::number(magnitude), {}};
}

unsigned long long magnitude(qint64 v)
{
    // Well defined for the most negative value too.
    return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

Decimal deMoeda(Currency c)
{
    const unsigned long long m = magnitude(c.raw());
    const unsigned long long escala = static_cast<unsigned long long>(Currency::Scale);
    Decimal d = deInteiro(c.raw() < 0, m / escala);
    d.decimais = QByteArray::number(m % escala).rightJustified(Currency::Decimals, '0');
    return d;
}

Decimal deDouble(double v)
{
    // 15 significant digits, the precision a double holds reliably; rounding
    // then works on this decimal text, not on the binary value.
    constexpr int Significativos = 15;
    const QByteArray e = QByteArray::number(std::fabs(v), 'e', Significativos - 1);
    const qsizetype posE = e.indexOf('e');
    QByteArray digitos = e.left(posE);
    digitos.remove(1, 1); // the "." after the first digit
    const int expoente = e.mid(posE + 1).toInt();
    const int pontos = expoente + 1; // digits before the decimal point
    Decimal d;
    d.negativo = v < 0;
    if (pontos <= 0) {
        d.decimais = QByteArray(-pontos, '0') + digitos;
    } else if (pontos >= digitos.size()) {
        d.inteiros = digitos + QByteArray(pontos - digitos.size(), '0');
    } else {
        d.inteiros = digitos.left(pontos);
        d.decimais = digitos.mid(pontos);
    }
    return d;
}

// Rounds to `casas` decimals, half away from zero (on the magnitude).
void arredondar(Decimal &d, int casas)
{
    if (d.decimais.size() <= casas) {
        return;
    }
    const bool sobe = d.decimais[casas] >= '5';
    d.decimais.truncate(casas);
    if (!sobe) {
        return;
    }
    QByteArray todos = d.inteiros + d.decimais;
    qsizetype i = todos.size() - 1;
    for (; i >= 0; --i) {
        if (todos[i] == '9') {
            todos[i] = '0';
        } else {
            ++todos[i];
            break;
        }
    }
    if (i < 0) {
        todos.prepend('1');
    }
    d.inteiros = todos.left(todos.size() - casas);
    d.decimais = todos.right(casas);
}

struct Padrao {
    int inteiros = 0;    // digit placeholders before the decimal point
    int minInteiros = 0; // from the first "0" before the point on
    int decimais = 0;    // digit placeholders after it
    int minDecimais = 0; // up to the last "0" after it
    bool temPonto = false;
    bool agrupar = false;
};

Padrao analisar(QStringView formato)
{
    Padrao p;
    int primeiroZero = -1;
    for (QChar c : formato) {
        if (c == u'0' || c == u'#') {
            if (!p.temPonto) {
                if (c == u'0' && primeiroZero < 0) {
                    primeiroZero = p.inteiros;
                }
                ++p.inteiros;
            } else {
                ++p.decimais;
                if (c == u'0') {
                    p.minDecimais = p.decimais;
                }
            }
        } else if (c == u'.') {
            p.temPonto = true;
        } else if (c == u',' && !p.temPonto) {
            p.agrupar = true;
        }
    }
    p.minInteiros = primeiroZero < 0 ? 0 : p.inteiros - primeiroZero;
    return p;
}

QString formatar(QStringView formato, Decimal d)
{
    if (formato.isEmpty()) {
        formato = u"0.##################";
    }
    const Padrao p = analisar(formato);
    arredondar(d, p.decimais);

    QByteArray inteiros = d.inteiros;
    qsizetype zeros = 0;
    while (zeros < inteiros.size() && inteiros[zeros] == '0') {
        ++zeros;
    }
    inteiros.remove(0, zeros);
    QByteArray decimais = d.decimais;
    const bool zero = inteiros.isEmpty() && decimais.count('0') == decimais.size();
    if (inteiros.size() < p.minInteiros) {
        inteiros = inteiros.rightJustified(p.minInteiros, '0');
    }
    decimais = decimais.leftJustified(p.decimais, '0');
    while (decimais.size() > p.minDecimais && decimais.endsWith('0')) {
        decimais.chop(1);
    }

    const qsizetype n = inteiros.size();
    QString out;
    if (d.negativo && !zero) {
        out += u'-';
    }
    auto digitoInteiro = [&](qsizetype i) {
        out += QLatin1Char(inteiros[i]);
        const qsizetype aDireita = n - 1 - i;
        if (p.agrupar && aDireita > 0 && aDireita % 3 == 0) {
            out += u'.';
        }
    };
    auto todosInteiros = [&] {
        for (qsizetype i = 0; i < n; ++i) {
            digitoInteiro(i);
        }
    };

    bool depoisDoPonto = false;
    int lugarInteiro = 0;
    int lugarDecimal = 0;
    for (QChar c : formato) {
        if (c == u'0' || c == u'#') {
            if (!depoisDoPonto) {
                if (lugarInteiro == 0) {
                    // Digits the pattern has no place for come first.
                    for (qsizetype i = 0; i < n - p.inteiros; ++i) {
                        digitoInteiro(i);
                    }
                }
                const qsizetype daDireita = p.inteiros - 1 - lugarInteiro;
                if (daDireita < n) {
                    digitoInteiro(n - 1 - daDireita);
                }
                ++lugarInteiro;
            } else {
                if (lugarDecimal < decimais.size()) {
                    out += QLatin1Char(decimais[lugarDecimal]);
                }
                ++lugarDecimal;
            }
        } else if (c == u'.') {
            if (!depoisDoPonto) {
                depoisDoPonto = true;
                if (p.inteiros == 0) {
                    todosInteiros();
                }
                if (!decimais.isEmpty()) {
                    out += u',';
                }
            }
        } else if (c != u',') {
            out += c;
        }
    }
    if (p.inteiros == 0 && !p.temPonto) {
        todosInteiros();
    }
    return out;
}

} // namespace

QString numero(QStringView formato, Currency valor)
{
    return formatar(formato, deMoeda(valor));
}

QString numero(QStringView formato, qint64 valor)
{
    return formatar(formato, deInteiro(valor < 0, magnitude(valor)));
}

QString numero(QStringView formato, int valor)
{
    return numero(formato, static_cast<qint64>(valor));
}

QString numero(QStringView formato, double valor)
{
    if (std::isnan(valor)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(valor)) {
        return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    return formatar(formato, deDouble(valor));
}

QString moeda(Currency valor)
{
    return numero(FormatoMoeda, valor);
}

namespace {

bool soDigitos(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// "1.234.567": a first group of one to three digits without a leading zero,
// then groups of exactly three.
bool agrupamentoValido(QStringView parteInteira)
{
    const QList<QStringView> grupos = parteInteira.split(u'.');
    const QStringView primeiro = grupos.first();
    if (primeiro.isEmpty() || primeiro.size() > 3 || primeiro[0] == u'0' || !soDigitos(primeiro)) {
        return false;
    }
    for (qsizetype i = 1; i < grupos.size(); ++i) {
        if (grupos[i].size() != 3 || !soDigitos(grupos[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Currency> lerMoeda(QStringView texto)
{
    texto = texto.trimmed();
    QString sinal;
    if (!texto.isEmpty() && (texto[0] == u'-' || texto[0] == u'+')) {
        sinal = texto.first(1).toString();
        texto = texto.sliced(1);
    }
    if (texto.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype virgula = texto.indexOf(u',');
    QStringView parteInteira = virgula < 0 ? texto : texto.first(virgula);
    const QStringView resto = virgula < 0 ? QStringView() : texto.sliced(virgula);
    QString limpo;
    if (parteInteira.contains(u'.')) {
        if (agrupamentoValido(parteInteira)) {
            limpo = parteInteira.toString().remove(u'.');
        } else if (virgula < 0 && parteInteira.count(u'.') == 1) {
            limpo = parteInteira.toString(); // a lone dot typed as the decimal key
        } else {
            return std::nullopt;
        }
    } else {
        limpo = parteInteira.toString();
    }
    // Currency::parse rejects whatever else is wrong (letters, a second
    // comma, no digits at all).
    return Currency::parse(QString(sinal + limpo + resto.toString()));
}

// ---- Edit masks ------------------------------------------------------------

namespace {

struct Mascara {
    QStringView padrao;
    bool guardaLiterais = true;
    QChar branco = u'_';

    bool digito(qsizetype i) const { return padrao[i] == u'9'; }
    qsizetype posicoes() const { return padrao.count(u'9'); }
};

Mascara analisarMascara(QStringView texto)
{
    Mascara m;
    const QList<QStringView> secoes = texto.split(u';');
    m.padrao = secoes[0];
    if (secoes.size() > 1) {
        m.guardaLiterais = secoes[1].trimmed() != u"0";
    }
    if (secoes.size() > 2 && !secoes[2].isEmpty()) {
        m.branco = secoes[2][0];
    }
    return m;
}

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString somenteDigitos(QStringView s)
{
    QString out;
    for (QChar c : s) {
        if (ehDigito(c)) {
            out += c;
        }
    }
    return out;
}

// The text has a literal of the pattern wherever the pattern has one (as
// far as the text goes); with `inteiro`, it also covers the whole pattern.
bool alinhado(const Mascara &m, QStringView texto, bool inteiro)
{
    if (texto.size() > m.padrao.size() || (inteiro && texto.size() != m.padrao.size())) {
        return false;
    }
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (!m.digito(i) && texto[i] != m.padrao[i]) {
            return false;
        }
    }
    return true;
}

// Digits into the digit positions from the left, literals in between.
QString preencher(const Mascara &m, QStringView digitos)
{
    QString out;
    qsizetype k = 0;
    for (qsizetype i = 0; i < m.padrao.size(); ++i) {
        if (!m.digito(i)) {
            out += m.padrao[i];
        } else if (k < digitos.size()) {
            out += digitos[k++];
        } else {
            out += m.branco;
        }
    }
    return out;
}

} // namespace

QString aplicarMascara(QStringView mascara, QStringView valor)
{
    const Mascara m = analisarMascara(mascara);
    if (m.guardaLiterais && !valor.isEmpty() && alinhado(m, valor, false)) {
        // Stored with its literals: position by position.
        QString out;
        for (qsizetype i = 0; i < m.padrao.size(); ++i) {
            if (!m.digito(i)) {
                out += m.padrao[i];
            } else {
                out += i < valor.size() && ehDigito(valor[i]) ? valor[i] : m.branco;
            }
        }
        return out;
    }
    return preencher(m, somenteDigitos(valor));
}

QStringView mascaraDocumento(QStringView numero)
{
    return numero.size() == 11 ? MascaraCPF : numero.size() == 14 ? MascaraCNPJ : QStringView();
}

QString documento(QStringView numero)
{
    const QStringView mascara = mascaraDocumento(numero);
    return mascara.isEmpty() ? numero.toString() : aplicarMascara(mascara, numero);
}

QString removerMascara(QStringView mascara, QStringView texto)
{
    const Mascara m = analisarMascara(mascara);
    if (alinhado(m, texto, true)) {
        QString digitos;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            if (m.digito(i) && ehDigito(texto[i])) {
                digitos += texto[i];
            }
        }
        if (digitos.isEmpty()) {
            return {};
        }
        return m.guardaLiterais ? texto.toString() : digitos;
    }
    const QString digitos = somenteDigitos(texto).left(m.posicoes());
    if (digitos.isEmpty()) {
        return {};
    }
    return m.guardaLiterais ? preencher(m, digitos) : digitos;
}

QString mascaraQt(QStringView mascara)
{
    // Characters with a meaning in a QLineEdit input mask.
    static const QString especiais = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    const Mascara m = analisarMascara(mascara);
    QString out;
    for (qsizetype i = 0; i < m.padrao.size(); ++i) {
        if (m.digito(i)) {
            out += u'0'; // a digit permitted but not required
        } else {
            if (especiais.contains(m.padrao[i])) {
                out += u'\\';
            }
            out += m.padrao[i];
        }
    }
    out += u';';
    out += m.branco;
    return out;
}

bool instalarTraducoesQt()
{
    static QTranslator traducao;
    if (!traducao.isEmpty()) {
        return true;
    }
    if (!traducao.load(localidade(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return QCoreApplication::installTranslator(&traducao);
}

} // namespace fmt
