#include "data/distribuidor/Arquivo.h"

#include "data/Rotinas.h"
#include "base/Formatos.h"
#include "db/Win1252.h"

#include <algorithm>

#include <QRegularExpression>

namespace distribuidor {

namespace {

struct Nome {
    Tipo tipo;
    const char *nome;
};

const Nome Nomes[] = {
    {Tipo::Lumentra, "Lumentra"},
    {Tipo::Distrib, "Distrib"},
    {Tipo::Sic, "SIC"},
    {Tipo::Transbanca, "Transbanca"},
};

[[noreturn]] void recusar(const QString &campo, const QString &texto, const QString &esperado)
{
    // "<field>: valor inválido": right whatever the field's gender
    // (Remessa, Edição, Preço).
    throw Recusa{QStringLiteral("%1: valor inválido \"%2\" (%3)").arg(campo, texto, esperado)};
}

} // namespace

QString NomeTipo(Tipo tipo)
{
    for (const Nome &n : Nomes) {
        if (n.tipo == tipo) {
            return QString::fromLatin1(n.nome);
        }
    }
    return QString();
}

std::optional<Tipo> TipoPorNome(const QString &nome)
{
    for (const Nome &n : Nomes) {
        if (nome.trimmed().compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0) {
            return n.tipo;
        }
    }
    return std::nullopt;
}

qsizetype CadaLinha(Tipo tipo, const QByteArray &dados, const std::function<void(int numero, const QString &linha)> &cada)
{
    int numero = 0;
    bool marca = false;
    const QString texto = TextoPelaMarca(dados, &marca);
    if (marca) {
        // Decoded whole (UTF-16 and UTF-32 cannot be split at bytes), then
        // split as DividirLinhas does, a line at a time.
        const qsizetype n = texto.size();
        qsizetype inicio = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = texto.at(i);
            if (c != u'\r' && c != u'\n') {
                continue;
            }
            cada(++numero, texto.mid(inicio, i - inicio));
            if (c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n') {
                ++i;
            }
            inicio = i + 1;
        }
        if (inicio < n) {
            cada(++numero, texto.mid(inicio));
        }
        return numero;
    }

    // One byte a character: the line breaks are the bytes CR and LF. A
    // "Distrib" file's zero bytes are not there at all: a CR, zeros and a LF
    // are one break, and a last piece of nothing but zeros is no line.
    const bool semZeros = tipo == Tipo::Distrib;
    const char *b = dados.constData();
    const qsizetype n = dados.size();
    const auto linha = [&](qsizetype de, qsizetype ate) {
        if (!semZeros) {
            return fromWin1252(b + de, ate - de);
        }
        QString t(ate - de, Qt::Uninitialized);
        QChar *d = t.data();
        qsizetype k = 0;
        for (qsizetype i = de; i < ate; ++i) {
            if (b[i] != '\0') {
                d[k++] = QChar(static_cast<unsigned char>(b[i])); // byte n is the character of code n
            }
        }
        t.truncate(k);
        return t;
    };
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (b[i] != '\r' && b[i] != '\n') {
            continue;
        }
        cada(++numero, linha(inicio, i));
        if (b[i] == '\r') {
            qsizetype j = i + 1;
            while (semZeros && j < n && b[j] == '\0') {
                ++j;
            }
            if (j < n && b[j] == '\n') {
                i = j;
            }
        }
        inicio = i + 1;
    }
    if (inicio < n && (!semZeros || std::any_of(b + inicio, b + n, [](char c) { return c != '\0'; }))) {
        cada(++numero, linha(inicio, n));
    }
    return numero;
}

void Entregar(const Contexto &contexto, ItemNota &&item, LeituraNota &leitura)
{
    if (contexto.entregar) {
        contexto.entregar(std::move(item), leitura);
    } else {
        leitura.itens.append(std::move(item));
    }
}

std::optional<int> Ddmmyy(const QDate &data)
{
    if (!data.isValid()) {
        return std::nullopt;
    }
    return data.day() * 10000 + data.month() * 100 + data.year() % 100;
}

int Inteiro(const QString &texto, const QString &campo)
{
    static const QRegularExpression numero(QStringLiteral(R"(^[0-9]{1,9}$)"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) {
        recusar(campo, t, QStringLiteral("número inteiro"));
    }
    return t.toInt();
}

Currency Decimal(const QString &texto, const QString &campo)
{
    // Up to 9 whole digits: prices and percentages, with room for exact sums.
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?[0-9]{1,9}(,[0-9]{1,4})?$)"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) {
        recusar(campo, t, QStringLiteral("número com vírgula decimal"));
    }
    return *Currency::parse(t);
}

Currency Centavos(const QString &texto, const QString &campo)
{
    static const QRegularExpression numero(QStringLiteral(R"(^[0-9]{1,11}$)"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) {
        recusar(campo, t, QStringLiteral("valor em centavos"));
    }
    return Currency::fromScaled(t.toLongLong(), 2);
}

QDate DataBarra(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        recusar(campo, t, QStringLiteral("data dd/mm/aaaa"));
    }
    return d;
}

QDate DataCompacta(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (t.size() != 8 || !d.isValid()) {
        recusar(campo, t, QStringLiteral("data aaaammdd"));
    }
    return d;
}

QString Obrigatorio(const QString &texto, const QString &campo)
{
    if (texto.trimmed().isEmpty()) {
        throw Recusa{QStringLiteral("%1 vazio").arg(campo)};
    }
    return texto;
}

QString Campo(const QString &linha, int n, QChar separador)
{
    // Only up to the field wanted: a long line is not split whole each time.
    qsizetype inicio = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype proximo = linha.indexOf(separador, inicio);
        if (proximo < 0) {
            throw Recusa{QStringLiteral("a linha tem %1 %2 por \"%3\"; são necessários %4")
                             .arg(i)
                             .arg(i == 1 ? QStringLiteral("campo separado") : QStringLiteral("campos separados"))
                             .arg(separador)
                             .arg(n)};
        }
        inicio = proximo + 1;
    }
    const qsizetype fim = linha.indexOf(separador, inicio);
    return linha.mid(inicio, fim < 0 ? -1 : fim - inicio).trimmed();
}

QString Posicoes(const QString &linha, int de, int ate)
{
    if (linha.size() < ate) {
        throw Recusa{QStringLiteral("a linha tem %1 %2; são necessários %3")
                         .arg(linha.size())
                         .arg(linha.size() == 1 ? QStringLiteral("caractere") : QStringLiteral("caracteres"))
                         .arg(ate)};
    }
    return linha.mid(de - 1, ate - de + 1).trimmed();
}

Currency DescontoDecimal(Currency preco, Currency custo)
{
    if (preco.isZero()) {
        return Currency();
    }
    return (preco - custo) * 100 / preco;
}

Currency DescontoInteiro(Currency preco, Currency custo)
{
    if (preco.isZero()) {
        return Currency();
    }
    // Whole percent, truncated: in integers, so 15,00 against 10,65 is 29.
    return Currency::fromInt((preco.raw() - custo.raw()) * 100 / preco.raw());
}

QString Cortar(const QString &texto, int tamanho)
{
    return texto.left(tamanho);
}

bool PontoDiferente(const QString &ponto, int codigof)
{
    bool numero = false;
    const qlonglong valor = ponto.trimmed().toLongLong(&numero);
    if (numero) {
        return valor != codigof;
    }
    return ponto.trimmed() != QString::number(codigof);
}

namespace {

// Control characters (NUL, escapes, line breaks inside a field) never reach
// a name stored or printed. A text without any comes back as it is, shared.
QString semControles(const QString &texto)
{
    const auto controle = [](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; };
    if (std::none_of(texto.begin(), texto.end(), controle)) {
        return texto;
    }
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (!controle(c)) {
            r.append(c);
        }
    }
    return r;
}

void limparTextos(ItemNota &i)
{
    for (QString *t : {&i.produtoNome, &i.tituloCapa, &i.edicaoCapa, &i.assuntoNome, &i.capa, &i.codigoBarras}) {
        *t = semControles(*t);
    }
}

// A delivery line's price is never negative and its discount is a
// percentage from 0 to 100, whatever the kind of file (some compute the
// discount from a cost): a line that breaks this is refused like any other
// bad value, naming the field. Empty when the values are right.
QString valorRecusado(const ItemNota &i)
{
    if (i.preco < Currency()) {
        return QStringLiteral("Preço: valor inválido \"%1\" (não pode ser negativo)").arg(fmt::numero(u"0.00##", i.preco));
    }
    if (i.desconto < Currency() || i.desconto > Currency::fromInt(100)) {
        return QStringLiteral("Desconto: valor inválido \"%1\" (de 0 a 100)").arg(fmt::numero(u"0.00##", i.desconto));
    }
    return QString();
}

LeituraNota lerNotaDoTipo(Tipo tipo, const QByteArray &dados, const Contexto &contexto)
{
    switch (tipo) {
    case Tipo::Lumentra:
        return LerNotaLumentra(dados, contexto);
    case Tipo::Distrib:
        return LerNotaDistrib(dados, contexto);
    case Tipo::Sic:
        return LerNotaSic(dados, contexto);
    case Tipo::Transbanca:
        return LerNotaTransbanca(dados, contexto);
    }
    return {};
}

LeituraNota lerChamadaDoTipo(Tipo tipo, const QByteArray &dados, const Contexto &contexto)
{
    switch (tipo) {
    case Tipo::Lumentra:
        return LerChamadaLumentra(dados, contexto);
    case Tipo::Distrib:
        return LerChamadaDistrib(dados, contexto);
    case Tipo::Sic:
        return LerChamadaSic(dados, contexto);
    case Tipo::Transbanca:
        return LerChamadaTransbanca(dados, contexto);
    }
    return {};
}

} // namespace

// Each row is cleaned (and a delivery row's values checked) as soon as its
// line is read, then goes where the caller's context sends it. A refused
// value's error joins those of the lines in line order.
LeituraNota LerNota(Tipo tipo, const QByteArray &dados, const Contexto &contexto)
{
    Contexto c = contexto;
    c.entregar = [&contexto](ItemNota &&i, LeituraNota &l) {
        limparTextos(i);
        if (QString erro = valorRecusado(i); !erro.isEmpty()) {
            l.erros.append({i.linha, std::move(erro)});
            return;
        }
        Entregar(contexto, std::move(i), l);
    };
    return lerNotaDoTipo(tipo, dados, c);
}

LeituraNota LerChamada(Tipo tipo, const QByteArray &dados, const Contexto &contexto)
{
    Contexto c = contexto;
    c.entregar = [&contexto](ItemNota &&i, LeituraNota &l) {
        limparTextos(i);
        Entregar(contexto, std::move(i), l);
    };
    return lerChamadaDoTipo(tipo, dados, c);
}

void AssuntoECapaPadrao(ItemNota &i)
{
    i.assuntoCodigo = 1;
    i.assuntoNome = QStringLiteral("Revista");
    i.capa =
        QStringLiteral("%1%2").arg(i.produtoCodigof, 8, 10, QLatin1Char('0')).arg(i.edicaoCodigof, 4, 10, QLatin1Char('0'));
}

} // namespace distribuidor
