#pragma once

#include "reports/Desenho.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <optional>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// The recorded pages on Qt's painter (Qt Gui only): real text measures, any
// paged device (a printer, a PDF writer, the preview) and PDF files.
namespace rel {

// The Qt font of a report font: no hinting, so that widths grow with the
// size exactly and the measures hold on every device.
QFont FonteQt(const Fonte &fonte);

// Measures with the fonts the PDF and the printer use, at 1200 dots per inch.
class MedidorQt : public Medidor
{
public:
    MedidorQt();
    double largura(const Fonte &fonte, const QString &texto) const override;
    double ascendente(const Fonte &fonte) const override;
    double alturaLinha(const Fonte &fonte) const override;

private:
    // The metrics of the font measured last: a report sets its font seldom
    // and measures every text, and building metrics is the costly part.
    const QFontMetricsF &metricas(const Fonte &fonte) const;

    QImage m_dispositivo;
    mutable Fonte m_fonte;
    mutable std::optional<QFontMetricsF> m_metricas;
};

// One page on a painter whose origin is the paper's top-left corner.
// Right-aligned and centred texts are placed by the device's own measure,
// so they end (or centre) exactly at their x there.
void PintarPagina(QPainter &painter, const Pagina &pagina);

// Pages `de` to `ate` (from 1; 0 for all) on a paged device, which is set to
// the document's paper, full page.
void PintarDocumento(const Documento &documento, QPagedPaintDevice &dispositivo, int de = 0, int ate = 0);

// The document as a PDF into `destino` (titled with the report's title).
// Raises Erro when the PDF cannot be written.
void GravarPdf(const Documento &documento, QIODevice &destino);

} // namespace rel
