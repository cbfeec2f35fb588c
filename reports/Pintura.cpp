/*
 * Measures and draws recorded report pages with Qt's painter, with every position and size given
 * in millimetres. MedidorQt measures text against a 1 by 1 image set to 1200 dots per inch, keeps
 * the metrics of the last font it was asked about, and turns the device units back into
 * millimetres. PintarPagina replays one page's operations, scaling millimetres by the painting
 * device's logical resolution. PintarDocumento sets a paged device to the document's paper with no
 * margins and paints a range of pages on it. GravarPdf does the same on a PDF writer at the same
 * 1200 dots per inch, so the measures taken while laying out match what is written.
 */
#include "reports/Pintura.h"

#include <optional>

#include "base/Erro.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace rel {

namespace {

// Dots per inch shared by the measuring image and the PDF writer: a measure in device dots is
// divided by it and multiplied by MmPorPolegada to give millimetres.
constexpr int Resolucao = 1200;

} // namespace

QFont FonteQt(const Fonte &fonte)
{
    QFont f(fonte.nome);
    f.setPointSizeF(fonte.tamanho);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

MedidorQt::MedidorQt() : m_dispositivo(1, 1, QImage::Format_RGB32)
{
    // QImage takes its resolution per metre: 1200 / 0.0254 is about 47244.09, rounded to 47244, so
    // the font metrics see a device of about 1200 dots per inch.
    const int pontosPorMetro = qRound(Resolucao / 0.0254);
    m_dispositivo.setDotsPerMeterX(pontosPorMetro);
    m_dispositivo.setDotsPerMeterY(pontosPorMetro);
}

const QFontMetricsF &MedidorQt::metricas(const Fonte &fonte) const
{
    // The metrics are rebuilt only when none exist yet or the font differs from the last one;
    // Fonte is compared only with ==, hence the negation. The members are mutable so that the
    // const measuring methods can keep this cache.
    if (!m_metricas || !(fonte == m_fonte)) {
        m_metricas.emplace(FonteQt(fonte), &m_dispositivo);
        m_fonte = fonte;
    }
    return *m_metricas;
}

double MedidorQt::largura(const Fonte &fonte, const QString &texto) const
{
    // Example: a text that advances 600 dots at 1200 dots per inch is half an inch, and the
    // product with MmPorPolegada gives that half inch in millimetres.
    return metricas(fonte).horizontalAdvance(texto) * MmPorPolegada / Resolucao;
}

double MedidorQt::ascendente(const Fonte &fonte) const
{
    return metricas(fonte).ascent() * MmPorPolegada / Resolucao;
}

double MedidorQt::alturaLinha(const Fonte &fonte) const
{
    return metricas(fonte).lineSpacing() * MmPorPolegada / Resolucao;
}

void PintarPagina(QPainter &painter, const Pagina &pagina)
{
    const QPaintDevice *d = painter.device();
    // Device pixels per millimetre on each axis, taken from the painter's own device so the same
    // page scales to a printer, a PDF writer or the preview.
    const double px = d->logicalDpiX() / MmPorPolegada;
    const double py = d->logicalDpiY() / MmPorPolegada;
    // Saving and restoring leaves the caller's pen, brush and font as they were once the page is
    // drawn.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The font and its metrics change only when the report changed its font.
    std::optional<Fonte> atual;
    std::optional<QFontMetricsF> metricas;
    for (const Operacao &op : pagina.operacoes) {
        switch (op.tipo) {
        case Operacao::Tipo::Texto: {
            // Metrics are built on the painting device itself, so alignment below uses that
            // device's widths rather than MedidorQt's.
            if (!atual || !(*atual == op.fonte)) {
                const QFont fonte = FonteQt(op.fonte);
                painter.setFont(fonte);
                metricas.emplace(fonte, d);
                atual = op.fonte;
            }
            painter.setPen(Qt::black);
            double x = op.x * px;
            // A right-aligned text moves left by its whole width so it ends at op.x, a centred one
            // by half: a width of 300 pixels at x = 1000 starts at 700 or at 850.
            if (op.alinhamento != Alinhamento::Esquerda) {
                const double largura = metricas->horizontalAdvance(op.texto);
                x -= op.alinhamento == Alinhamento::Direita ? largura : largura / 2;
            }
            // The point given to drawText is the baseline's start, so op.y is the baseline.
            painter.drawText(QPointF(x, op.y * py), op.texto);
            break;
        }
        case Operacao::Tipo::Linha:
        case Operacao::Tipo::Retangulo: {
            // The pen is at least one device pixel wide, so a zero or very thin thickness still
            // shows; flat caps end a line at its end points instead of extending it by half the
            // pen width.
            QPen caneta(Qt::black, std::max(1.0, op.espessura * px));
            caneta.setCapStyle(Qt::FlatCap);
            painter.setPen(caneta);
            if (op.tipo == Operacao::Tipo::Linha) {
                painter.drawLine(QPointF(op.x * px, op.y * py), QPointF(op.x2 * px, op.y2 * py));
            } else {
                // Normalising lets a rectangle whose second corner lies left of or above the first
                // still draw with a positive size.
                painter.drawRect(QRectF(QPointF(op.x * px, op.y * py), QPointF(op.x2 * px, op.y2 * py)).normalized());
            }
            break;
        }
        }
    }
    painter.restore();
}

void PintarDocumento(const Documento &documento, QPagedPaintDevice &dispositivo, int de, int ate)
{
    const int total = static_cast<int>(documento.paginas.size());
    // A start below 1 becomes 1 and an end below 1 or past the last page becomes the last page, so
    // 0 and 0 mean every page; an empty document, or a start past the end, paints nothing.
    de = de < 1 ? 1 : de;
    ate = ate < 1 || ate > total ? total : ate;
    // The paper is set before begin() and with zero margins, so the painter's origin is the
    // paper's top-left corner, as PintarPagina expects.
    dispositivo.setPageLayout(QPageLayout(QPageSize(QSizeF(documento.largura, documento.altura), QPageSize::Millimeter),
                                          QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&dispositivo)) {
        throw Erro(QStringLiteral("Não foi possível começar a impressão do relatório."));
    }
    for (int p = de; p <= ate; ++p) {
        // A new page is asked for only between pages, so no blank page comes first or last.
        if (p > de) {
            dispositivo.newPage();
        }
        // Page numbers count from 1, the vector from 0.
        PintarPagina(painter, documento.paginas[static_cast<std::size_t>(p - 1)]);
    }
    painter.end();
}

void GravarPdf(const Documento &documento, QIODevice &destino)
{
    QPdfWriter pdf(&destino);
    // The resolution is set before painting so the PDF's logical dots per inch match MedidorQt's.
    pdf.setResolution(Resolucao);
    pdf.setTitle(documento.titulo);
    pdf.setCreator(QStringLiteral("Velto"));
    PintarDocumento(documento, pdf);
}

} // namespace rel
