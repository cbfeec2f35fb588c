/*
 * Turns a laid-out report document into files: PDF through the output object, HTML with one SVG
 * picture per page, and text or CSV in Windows-1252 built only from the pages' text operations.
 * Texts are first grouped into lines by baseline and sorted left to right; Texto then places them
 * on a 10-per-inch column grid and turns vertical gaps into blank lines, while Csv joins each
 * line's texts with semicolons. TiposArquivo lists the formats for file dialogs, and
 * GravarRelatorio picks the writer for a format.
 */
#include "reports/Arquivos.h"

#include "data/Rotinas.h"
#include "db/Win1252.h"
#include "reports/Saida.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace rel {

namespace {

// Text and CSV lines end in carriage return plus line feed.
constexpr QStringView FimLinha = u"\r\n";
// The text output's grid: 10 characters per inch.
constexpr double LarguraColuna = MmPorPolegada / 10;
// Texts whose baselines are closer than this share a line.
constexpr double MesmaLinha = 0.3;

// The texts of a page that share a baseline, from the left.
struct LinhaTexto {
    // The y of the line's topmost text; later texts join while within MesmaLinha of it, so a line
    // cannot creep down text by text.
    double base = 0;
    // Texto divides vertical gaps by this to count blank lines.
    double altura = 0; // of its largest font
    std::vector<const Operacao *> textos;
};

std::vector<LinhaTexto> linhas(const Pagina &pagina)
{
    // Built once and shared by every call.
    static const MedidorFixo proporcoes; // line heights as a proportion of the font size
    std::vector<const Operacao *> textos;
    for (const Operacao &op : pagina.operacoes) {
        // Lines, rectangles and empty texts are left out of text and CSV output.
        if (op.tipo == Operacao::Tipo::Texto && !op.texto.isEmpty()) {
            textos.push_back(&op);
        }
    }
    // Stable, so texts with equal y keep their drawing order.
    std::stable_sort(textos.begin(), textos.end(), [](const Operacao *a, const Operacao *b) { return a->y < b->y; });
    std::vector<LinhaTexto> r;
    for (const Operacao *op : textos) {
        // With base 10.0, a text at 10.25 joins the line and one at 10.4 starts a new one.
        if (r.empty() || op->y - r.back().base > MesmaLinha) {
            r.push_back({op->y, 0, {}});
        }
        r.back().textos.push_back(op);
        r.back().altura = std::max(r.back().altura, proporcoes.alturaLinha(op->fonte));
    }
    for (LinhaTexto &l : r) {
        std::stable_sort(l.textos.begin(), l.textos.end(),
                         [](const Operacao *a, const Operacao *b) { return a->esquerda() < b->esquerda(); });
    }
    return r;
}

int coluna(const Operacao &op)
{
    // The anchor column is x over the column width; a right-aligned text ends there and a centred
    // one straddles it, e.g. anchor 20 and 5 characters gives column 15 right-aligned and 18
    // centred.
    const int ancora = static_cast<int>(std::lround(op.x / LarguraColuna));
    const int tamanho = static_cast<int>(op.texto.size());
    switch (op.alinhamento) {
    case Alinhamento::Direita:
        return ancora - tamanho;
    case Alinhamento::Centro:
        return ancora - tamanho / 2;
    case Alinhamento::Esquerda:
        break;
    }
    return ancora;
}

QString campoCsv(const QString &texto)
{
    // Only texts holding the separator or a quote are quoted.
    if (!texto.contains(u';') && !texto.contains(u'"')) {
        return texto;
    }
    return u'"' + QString(texto).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString mm(double valor)
{
    // Two decimals with a dot, whatever the locale.
    return QString::number(valor, 'f', 2);
}

QString svg(const Documento &d, const Pagina &pagina)
{
    // Width and height in millimetres with a matching viewBox, so every coordinate below is in
    // millimetres.
    QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                               "viewBox=\"0 0 %1 %2\">\n")
                    .arg(mm(d.largura), mm(d.altura));
    for (const Operacao &op : pagina.operacoes) {
        switch (op.tipo) {
        case Operacao::Tipo::Texto: {
            const char *ancora = op.alinhamento == Alinhamento::Direita  ? "end"
                                 : op.alinhamento == Alinhamento::Centro ? "middle"
                                                                         : "start";
            // Font size goes from points to millimetres; xml:space keeps runs of spaces.
            s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" text-anchor=\"%5\" "
                                "xml:space=\"preserve\">%6</text>\n")
                     .arg(mm(op.x), mm(op.y), op.fonte.nome.toHtmlEscaped(), mm(op.fonte.tamanho * MmPorPonto),
                          QLatin1String(ancora), op.texto.toHtmlEscaped());
            break;
        }
        case Operacao::Tipo::Linha:
            s += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>\n")
                     .arg(mm(op.x), mm(op.y), mm(op.x2), mm(op.y2), mm(op.espessura));
            break;
        case Operacao::Tipo::Retangulo:
            // Corners may come in any order: the smaller ones give the origin and the differences
            // the size.
            s += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" stroke=\"#000\" "
                                "stroke-width=\"%5\"/>\n")
                     .arg(mm(std::min(op.x, op.x2)), mm(std::min(op.y, op.y2)), mm(std::abs(op.x2 - op.x)),
                          mm(std::abs(op.y2 - op.y)), mm(op.espessura));
            break;
        }
    }
    return s + QStringLiteral("</svg>\n");
}

} // namespace

QString TipoArquivo::filtro() const
{
    // "Página Web (*.html; *.htm)" becomes "Página Web (*.html *.htm)", the space-separated
    // patterns a Qt file dialog filter expects.
    return QString(descricao).replace(QStringLiteral("; "), QStringLiteral(" "));
}

const QList<TipoArquivo> &TiposArquivo()
{
    static const QList<TipoArquivo> tipos{
        {Formato::Pdf, QStringLiteral("Adobe Acrobat (*.pdf)"), QStringLiteral("pdf")},
        {Formato::Html, QStringLiteral("Página Web (*.html; *.htm)"), QStringLiteral("html")},
        {Formato::Texto, QStringLiteral("Texto (*.txt)"), QStringLiteral("txt")},
        {Formato::Csv, QStringLiteral("Texto (*.csv)"), QStringLiteral("csv")},
    };
    return tipos;
}

const TipoArquivo &TipoDe(Formato formato)
{
    const QList<TipoArquivo> &tipos = TiposArquivo();
    return *std::find_if(tipos.begin(), tipos.end(), [formato](const TipoArquivo &t) { return t.formato == formato; });
}

QByteArray Texto(const Documento &documento)
{
    QString saida;
    for (std::size_t p = 0; p < documento.paginas.size(); ++p) {
        if (p > 0) {
            // A form feed between pages.
            saida += u'\f';
        }
        // Negative until the page's first line, which gets no blank lines before it.
        double anterior = -1;
        for (const LinhaTexto &linha : linhas(documento.paginas[p])) {
            if (anterior >= 0) {
                // A gap of 10 with a line height of 5 gives one blank line; a gap within a line
                // height gives none.
                const long brancas = std::lround((linha.base - anterior) / linha.altura) - 1;
                for (long i = 0; i < brancas; ++i) {
                    saida += FimLinha;
                }
            }
            anterior = linha.base;
            QString s;
            for (const Operacao *op : linha.textos) {
                // Negative columns clamp to 0, and each later text starts at least one space past
                // the previous one instead of overwriting it.
                int inicio = std::max(coluna(*op), 0);
                if (!s.isEmpty()) {
                    inicio = std::max(inicio, static_cast<int>(s.size()) + 1);
                }
                // Pads with spaces up to the start column; it never cuts what is already there.
                s = s.leftJustified(inicio, u' ') + op->texto;
            }
            saida += s;
            saida += FimLinha;
        }
    }
    return toWin1252(saida);
}

QByteArray Csv(const Documento &documento)
{
    QString saida;
    for (const Pagina &pagina : documento.paginas) {
        for (const LinhaTexto &linha : linhas(pagina)) {
            QStringList campos;
            for (const Operacao *op : linha.textos) {
                // One record per text line; positions and page breaks are not kept.
                campos << campoCsv(op->texto);
            }
            saida += campos.join(u';');
            saida += FimLinha;
        }
    }
    return toWin1252(saida);
}

QByteArray Html(const Documento &documento)
{
    QString s = QStringLiteral(
                    "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                    "<style>body{background:#808080;margin:0;padding:8px}"
                    "svg{display:block;margin:0 auto 8px;background:#fff}</style>\n</head>\n<body>\n")
                    .arg(documento.titulo.toHtmlEscaped());
    for (const Pagina &pagina : documento.paginas) {
        s += svg(documento, pagina);
    }
    s += QStringLiteral("</body>\n</html>\n");
    // UTF-8, matching the meta charset above.
    return s.toUtf8();
}

void GravarRelatorio(const Documento &documento, Formato formato, const QString &arquivo)
{
    switch (formato) {
    case Formato::Pdf:
        // PDF is written straight to the opened device; the other formats are built as bytes
        // first.
        GravarArquivo(arquivo, [&documento](QIODevice &destino) { saida().gravarPdf(documento, destino); });
        return;
    case Formato::Html:
        GravarArquivo(arquivo, Html(documento));
        return;
    case Formato::Texto:
        GravarArquivo(arquivo, Texto(documento));
        return;
    case Formato::Csv:
        GravarArquivo(arquivo, Csv(documento));
        return;
    }
}

} // namespace rel
