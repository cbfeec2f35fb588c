#pragma once

#include "reports/Desenho.h"

#include <QString>

#include <functional>

// The drawing surface of a report run. A report window sets the margins, the
// title and its two procedures, then runs it:
//
//     rel::Impressao &r = dmR.rvsRelatorio;
//     r.Titulo = QStringLiteral("Chamada Encalhe");
//     r.aoCabecalho = [&](rel::Impressao &p) { dmR.Cabecalho(p); /* column heads */ };
//     r.aoCorpo = [&](rel::Impressao &p) { /* every row: p.PrintLeft(...); dmR.ProximaLinha(p); */ };
//     rel::Documento paginas = r.Executar();
//
// Executar starts the first page, which raises the page header; then it
// raises the body once, which prints every row and starts the further pages
// with NewPage (each one raising the page header again). The operations keep
// the names the report code calls them by. Positions are millimetres from the
// paper's top-left corner; the current line's position (YPos) is its
// baseline. Nothing breaks pages by itself: the report asks LinesLeft.
namespace rel {

struct Margens {
    double esquerda = 10;
    double direita = 10;
    double superior = 10;
    double inferior = 10;
};

class Impressao
{
public:
    // `medidor` must outlive the run; by default the installed output's.
    explicit Impressao(const Medidor *medidor = nullptr);

    // ---- Set before a run ----------------------------------------------
    Margens margens;
    double largura = 210; // the paper
    double altura = 297;
    QString Titulo; // shown at the right of the page header's second line
    std::function<void(Impressao &)> aoCabecalho;
    std::function<void(Impressao &)> aoCorpo;

    // Runs the report from its first page and returns its pages. The font
    // starts as Arial 10 on every run.
    Documento Executar();

    // ---- Operations during a run ---------------------------------------
    // Font for the following text (size in points).
    void SetFont(const QString &nome, double tamanho);
    const Fonte &fonte() const { return m_fonte; }

    // Text on the current line starting at x, ending at x, or centred on x.
    void PrintLeft(const QString &texto, double x);
    void PrintRight(const QString &texto, double x);
    void PrintCenter(const QString &texto, double x);

    // Moves the current position: y becomes the current line's baseline.
    void GotoXY(double x, double y);
    double XPos() const { return m_x; }
    double YPos() const { return m_y; }

    // Down one line of the current font, back to the left margin.
    void NewLine();
    // Ends the page; the next one starts with the page header.
    void NewPage();
    // Whole lines of the current font from the current one (included) down
    // to the bottom margin.
    int LinesLeft() const;
    double LineHeight() const;
    // From the top of a line of the current font down to its baseline.
    double Ascendente() const;
    // The page being drawn, from 1.
    int CurrentPage() const { return static_cast<int>(m_documento.paginas.size()); }

    // A straight line from the pen's position; MoveTo only moves the pen.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // The outline of a box between two corners.
    void Rectangle(double x1, double y1, double x2, double y2);

    // The longest start of the text no wider than `largura` millimetres.
    QString TruncateText(const QString &texto, double largura) const;
    // Width of the text in the current font, in millimetres.
    double TextWidth(const QString &texto) const;

    double PageWidth() const { return largura; }
    double PageHeight() const { return altura; }
    // The right edge: the page width minus the right margin.
    double BordaDireita() const { return largura - margens.direita; }

    // The pages drawn so far in this run.
    const Documento &documento() const { return m_documento; }

private:
    void comecarPagina();
    void texto(const QString &texto, double x, Alinhamento alinhamento);
    void forma(Operacao::Tipo tipo, double x1, double y1, double x2, double y2);
    void adicionar(Operacao op);

    const Medidor *m_medidor;
    Documento m_documento;
    Fonte m_fonte;
    double m_x = 0;
    double m_y = 0;
    double m_canetaX = 0;
    double m_canetaY = 0;
    // Nothing written on the page's first line yet: a change of font there
    // still places its baseline, so every page's header starts alike.
    bool m_linhaInicial = false;
};

} // namespace rel
