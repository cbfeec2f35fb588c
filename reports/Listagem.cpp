/*
 * Lays out the listing report from a record set: one column per chosen field, starting at the left
 * margin and sized in average letters of the report font, with per-column sums printed after the
 * last row. PrepararListagem gives one shared Listagem to both run procedures. On each page,
 * cabecalho measures the letter width after the common header sets the font, and corpo reads that
 * width. This works because Executar starts the first page before it calls the body.
 */
#include "reports/Listagem.h"

#include "base/Formatos.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"

#include <QScopeGuard>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>

namespace {

const QString Alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The registration number of people and companies: stored as digits, the
// record sets label it "CNPJ" whether it holds a CPF or a CNPJ.
bool documento(const Field &f)
{
    return f.name() == QLatin1String("CNPJ") || f.displayLabel == QLatin1String("CNPJ")
           || f.displayLabel == QLatin1String("CNPJ/CPF");
}

// What a column adds up while the rows go by.
struct Soma {
    // Which member grows depends on the column: Float adds to real, Currency to dinheiro, other
    // numeric types to inteiro, and a non-numeric column counts its rows in linhas.
    qint64 inteiro = 0;
    double real = 0;
    Currency dinheiro;
    int linhas = 0;
};

struct Listagem {
    RecordSet &rs;
    QList<int> campos;
    // 0 until the first header has run.
    double letra = 0;

    Listagem(RecordSet &r, const QList<int> &c) : rs(r), campos(c) {}

    void cabecalho(TdmR &dmR, rel::Impressao &p);
    void corpo(TdmR &dmR, rel::Impressao &p);
};

void Listagem::cabecalho(TdmR &dmR, rel::Impressao &p)
{
    dmR.Cabecalho(p);
    letra = LarguraLetra(p);
    double x = p.margens.esquerda;
    for (int i : std::as_const(campos)) {
        const Field &f = rs.field(i);
        const double largura = LarguraColuna(f, letra);
        const QString rotulo = p.TruncateText(f.displayLabel, largura);
        if (f.isNumeric()) {
            p.PrintRight(rotulo, x + largura);
        } else {
            p.PrintLeft(rotulo, x);
        }
        // Example: with letters 2 mm wide, a 10-letter column at x = 10 ends at 30 and the next
        // starts at 31.
        x += largura + 1;
    }
    dmR.Regua(p);
    p.NewLine();
}

void Listagem::corpo(TdmR &dmR, rel::Impressao &p)
{
    // A row still being typed is listed as it stands once posted (as moving
    // off it would do); a row the rules refuse stops the run here.
    if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
        rs.post();
    }
    // The window's grid neither follows the walk nor loses its row.
    const int corrente = rs.recNo();
    // Views attached to the set stop following the walk; the guard re-enables them and puts the
    // row back even when printing throws.
    rs.disableControls();
    const auto voltar = qScopeGuard([this, corrente] {
        try {
            if (corrente >= 0 && rs.active() && rs.state() == DataState::Browse) {
                rs.setRecNo(corrente);
            }
        } catch (...) {
            // Another row being current is no reason to lose the report or its failure.
        }
        rs.enableControls();
    });

    QVector<Soma> somas(campos.size());
    int linhas = 0;
    // The set advances inside the body so the line break can be left out after the last row.
    for (rs.first(); !rs.eof();) {
        double x = p.margens.esquerda;
        for (int c = 0; c < campos.size(); ++c) {
            const Field &f = rs.field(campos[c]);
            const double largura = LarguraColuna(f, letra);
            Soma &s = somas[c];
            if (f.isNumeric()) {
                // x moves to the right edge before a right-aligned print, so only the 1 mm gap is
                // added after it.
                x += largura;
                QString texto;
                if (!f.isNull()) {
                    switch (f.type()) {
                    case FieldType::Float:
                        texto = fmt::numero(u",##0.0000", f.asFloat());
                        s.real += f.asFloat();
                        break;
                    case FieldType::Currency:
                        // Rows use the field's display format when it has one; the total line
                        // always uses the default money format.
                        texto = fmt::numero(f.displayFormat.isEmpty() ? fmt::FormatoMoeda : QStringView(f.displayFormat),
                                            f.asCurrency());
                        s.dinheiro += f.asCurrency();
                        break;
                    default:
                        texto = f.text();
                        s.inteiro += f.asLargeInt();
                        break;
                    }
                }
                p.PrintRight(texto, x);
            } else {
                p.PrintLeft(p.TruncateText(TextoListagem(f), largura), x);
                // Counted even when the value is empty, so a text column's total is the number of
                // rows.
                ++s.linhas;
                x += largura;
            }
            x += 1;
        }
        ++linhas;
        rs.next();
        if (!rs.eof()) {
            // With fewer than 3 lines left the next row opens a new page, so a row placed by this
            // break has room for one more line below it, where the totals go when it is the last.
            dmR.ProximaLinha(p, 3);
        }
    }

    dmR.Regua(p);
    if (linhas == 0) {
        return;
    }
    dmR.ProximaLinha(p);
    double x = p.margens.esquerda;
    for (int c = 0; c < campos.size(); ++c) {
        const Field &f = rs.field(campos[c]);
        const double largura = LarguraColuna(f, letra);
        const Soma &s = somas[c];
        // Numeric identifiers keep their place but get no total; one stored as text falls through
        // to its row count.
        if (Identificador(f) && f.isNumeric()) {
            x += largura + 1;
            continue;
        }
        switch (f.type()) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Boolean:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            p.PrintLeft(fmt::numero(u",##0", s.linhas), x);
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            p.PrintRight(fmt::numero(u",##0", s.inteiro), x + largura);
            break;
        case FieldType::Float:
            p.PrintRight(fmt::numero(u",##0.0000", s.real), x + largura);
            break;
        case FieldType::Currency:
            p.PrintRight(fmt::numero(fmt::FormatoMoeda, s.dinheiro), x + largura);
            break;
        default:
            break;
        }
        x += largura + 1;
    }
}

} // namespace

bool Identificador(const Field &f)
{
    const QString &n = f.name();
    static const QStringList nomes = {QStringLiteral("ID"),
                                      QStringLiteral("CODIGO"),
                                      QStringLiteral("CODIGOF"),
                                      QStringLiteral("ITEM"),
                                      QStringLiteral("NUMERO"),
                                      QStringLiteral("CEP"),
                                      QStringLiteral("CNPJ"),
                                      QStringLiteral("IE"),
                                      QStringLiteral("ISBN"),
                                      QStringLiteral("BARRAS"),
                                      QStringLiteral("VERSAO_BANCO_DADOS")};
    static const QStringList finais = {QStringLiteral("_ID"), QStringLiteral("_CODIGO"), QStringLiteral("_CODIGOF"),
                                       QStringLiteral("_NUMERO")};
    // Example: CLIENTE_ID and FONE2 match, IDADE does not.
    return nomes.contains(n) || n.startsWith(QLatin1String("FONE"))
           || std::any_of(finais.begin(), finais.end(), [&n](const QString &fim) { return n.endsWith(fim); });
}

bool OferecidoNaListagem(const Field &f)
{
    const QString &n = f.name();
    return f.visible && !f.internal && !f.key && n != QLatin1String("ID") && !n.endsWith(QLatin1String("_ID"));
}

double LarguraLetra(const rel::Impressao &p)
{
    return p.TextWidth(Alfabeto) / 52;
}

double LarguraColuna(const Field &f, double larguraLetra)
{
    // Example: a display width of 8 and the label "Quantidade" give 10 letters.
    qsizetype letras = std::max<qsizetype>(f.displayWidth, f.displayLabel.size());
    // A mask adds its literals to what is stored (a 10-digit phone prints as
    // 12 characters): the column takes the whole masked text, which is never cut.
    if (!f.isNumeric()) {
        const QStringView mascara = documento(f) ? fmt::MascaraCNPJ : QStringView(f.editMask);
        // Only the part before the first ';' counts as the mask's characters.
        letras = std::max(letras, mascara.left(mascara.indexOf(u';')).size());
    }
    return letras * larguraLetra;
}

QString TextoListagem(const Field &f)
{
    if (documento(f)) {
        return fmt::documento(f.asString());
    }
    const QString texto = f.text();
    // An empty value stays empty rather than printing the mask's literals alone.
    if (!f.editMask.isEmpty() && !texto.isEmpty()) {
        return fmt::aplicarMascara(f.editMask, texto);
    }
    return texto;
}

void PrepararListagem(TdmR &dmR, RecordSet &rs, const QList<int> &campos, const QString &titulo)
{
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = titulo;
    // Shared so the letter width measured in the header reaches the body, and kept alive by the
    // two lambdas after this returns; dmR is held by reference and must outlive the run.
    const auto l = std::make_shared<Listagem>(rs, campos);
    imp.aoCabecalho = [&dmR, l](rel::Impressao &p) { l->cabecalho(dmR, p); };
    imp.aoCorpo = [&dmR, l](rel::Impressao &p) { l->corpo(dmR, p); };
}
