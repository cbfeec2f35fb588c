/*
 * Records a report run as drawing operations per page instead of painting: text, lines and boxes
 * become Operacao values appended to the last page of m_documento. Executar resets the document
 * and font, starts page one (which calls aoCabecalho), then calls aoCorpo once; NewPage starts
 * later pages the same way. The text position, whose y is a baseline, and the pen position are
 * kept apart. Every width and height comes from the Medidor for the font current at the call.
 */
#include "reports/Impressao.h"

#include "reports/Saida.h"

#include <cmath>

namespace rel {

Impressao::Impressao(const Medidor *medidor) : m_medidor(medidor ? medidor : &saida().medidor())
{
}

Documento Impressao::Executar()
{
    // Resetting the document and font first lets the same object run again, and page one's
    // baseline is placed with the default font.
    m_documento = Documento{};
    m_documento.titulo = Titulo;
    m_documento.largura = largura;
    m_documento.altura = altura;
    m_fonte = Fonte{};
    comecarPagina();
    if (aoCorpo) {
        aoCorpo(*this);
    }
    return std::move(m_documento);
}

void Impressao::comecarPagina()
{
    m_documento.paginas.emplace_back();
    m_x = margens.esquerda;
    // Example: a top margin of 10 and an ascent of 3.5 mm put the first baseline at 13.5.
    m_y = margens.superior + m_medidor->ascendente(m_fonte);
    m_canetaX = m_x;
    m_canetaY = m_y;
    m_linhaInicial = true;
    if (aoCabecalho) {
        aoCabecalho(*this);
    }
}

void Impressao::SetFont(const QString &nome, double tamanho)
{
    m_fonte = Fonte{nome, tamanho};
    if (m_linhaInicial) {
        m_y = margens.superior + m_medidor->ascendente(m_fonte);
    }
}

void Impressao::adicionar(Operacao op)
{
    if (m_documento.paginas.empty()) {
        m_documento.paginas.emplace_back();
    }
    m_documento.paginas.back().operacoes.push_back(std::move(op));
}

void Impressao::texto(const QString &texto, double x, Alinhamento alinhamento)
{
    m_linhaInicial = false;
    Operacao op;
    op.tipo = Operacao::Tipo::Texto;
    op.x = x;
    op.y = m_y;
    op.texto = texto;
    op.fonte = m_fonte;
    op.alinhamento = alinhamento;
    op.largura = TextWidth(texto);
    m_x = op.direita();
    // Empty text still moves the position but records no operation.
    if (!texto.isEmpty()) {
        adicionar(std::move(op));
    }
}

void Impressao::PrintLeft(const QString &t, double x)
{
    texto(t, x, Alinhamento::Esquerda);
}

void Impressao::PrintRight(const QString &t, double x)
{
    texto(t, x, Alinhamento::Direita);
}

void Impressao::PrintCenter(const QString &t, double x)
{
    texto(t, x, Alinhamento::Centro);
}

void Impressao::GotoXY(double x, double y)
{
    m_linhaInicial = false;
    m_x = x;
    m_y = y;
}

void Impressao::NewLine()
{
    m_linhaInicial = false;
    m_x = margens.esquerda;
    m_y += LineHeight();
}

void Impressao::NewPage()
{
    comecarPagina();
}

double Impressao::LineHeight() const
{
    return m_medidor->alturaLinha(m_fonte);
}

double Impressao::Ascendente() const
{
    return m_medidor->ascendente(m_fonte);
}

int Impressao::LinesLeft() const
{
    // Example: height 297, bottom margin 10, baseline 280, ascent 3.5 and line height 5 give a top
    // of 276.5 and 10.5 mm free, so 2 lines.
    const double topo = m_y - m_medidor->ascendente(m_fonte);
    const double livre = altura - margens.inferior - topo;
    // A hair of tolerance so that a line that fits exactly counts.
    return livre <= 0 ? 0 : static_cast<int>(std::floor(livre / LineHeight() + 1e-6));
}

void Impressao::MoveTo(double x, double y)
{
    m_canetaX = x;
    m_canetaY = y;
}

void Impressao::forma(Operacao::Tipo tipo, double x1, double y1, double x2, double y2)
{
    Operacao op;
    op.tipo = tipo;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    adicionar(std::move(op));
}

void Impressao::LineTo(double x, double y)
{
    forma(Operacao::Tipo::Linha, m_canetaX, m_canetaY, x, y);
    MoveTo(x, y);
}

void Impressao::Rectangle(double x1, double y1, double x2, double y2)
{
    forma(Operacao::Tipo::Retangulo, x1, y1, x2, y2);
}

double Impressao::TextWidth(const QString &texto) const
{
    return m_medidor->largura(m_fonte, texto);
}

QString Impressao::TruncateText(const QString &texto, double largura) const
{
    if (TextWidth(texto) <= largura) {
        return texto;
    }
    // Widths grow with the length: the longest start that fits, by halves.
    qsizetype cabe = 0;
    qsizetype naoCabe = texto.size();
    // Invariant: left(cabe) fits and left(naoCabe) does not; if 6 of 10 characters fit, the bounds
    // go 0/10, 5/10, 5/7, 6/7 and stop at 6.
    while (naoCabe - cabe > 1) {
        const qsizetype meio = (cabe + naoCabe) / 2;
        if (TextWidth(texto.left(meio)) <= largura) {
            cabe = meio;
        } else {
            naoCabe = meio;
        }
    }
    if (cabe > 0 && texto.at(cabe - 1).isHighSurrogate()) {
        --cabe; // never half a character
    }
    return texto.left(cabe);
}

} // namespace rel
