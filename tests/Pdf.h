#pragma once

// Reading a PDF back as a reader finds it: the words of every page with
// their boxes, from `pdftotext -bbox` (poppler-utils).

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace testpdf {

// A word of a PDF page where pdftotext found it, in points.
struct Palavra {
    QString texto;
    double x0, y0, x1, y1;
};
using PaginaPdf = QList<Palavra>;

inline QList<PaginaPdf> lerPdf(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("pdftotext: %s", p.readAllStandardError().constData());
        return {};
    }
    QList<PaginaPdf> paginas;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"page") {
            paginas.append(PaginaPdf());
        } else if (xml.name() == u"word" && !paginas.isEmpty()) {
            const auto a = xml.attributes();
            Palavra w{QString(), a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble(),
                      a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()};
            w.texto = xml.readElementText();
            paginas.last().append(w);
        }
    }
    return paginas;
}

// The words of the topmost line of the page that `primeira` starts, from
// that word to the right.
inline PaginaPdf linha(const PaginaPdf &pagina, const QString &primeira)
{
    const Palavra *inicio = nullptr;
    for (const Palavra &w : pagina) {
        if (w.texto == primeira && (!inicio || w.y0 < inicio->y0)) {
            inicio = &w;
        }
    }
    PaginaPdf r;
    for (const Palavra &o : pagina) {
        if (inicio && std::abs(o.y0 - inicio->y0) < 1 && o.x0 >= inicio->x0 - 0.1) {
            r << o;
        }
    }
    std::sort(r.begin(), r.end(), [](const Palavra &a, const Palavra &b) { return a.x0 < b.x0; });
    return r;
}

inline QStringList textos(const PaginaPdf &palavras)
{
    QStringList r;
    for (const Palavra &w : palavras) {
        r << w.texto;
    }
    return r;
}

inline const Palavra *achar(const PaginaPdf &palavras, const QString &texto)
{
    const auto it = std::find_if(palavras.begin(), palavras.end(), [&](const Palavra &w) { return w.texto == texto; });
    return it == palavras.end() ? nullptr : &*it;
}

// Every word on the line of the `n`-th word `texto` counted from the top of
// the page, left to right; empty when there are fewer.
inline PaginaPdf linhaDaPalavra(const PaginaPdf &pagina, const QString &texto, int n = 0)
{
    QList<double> ys;
    for (const Palavra &w : pagina) {
        if (w.texto == texto) {
            ys << w.y0;
        }
    }
    std::sort(ys.begin(), ys.end());
    PaginaPdf r;
    if (n >= ys.size()) {
        return r;
    }
    for (const Palavra &o : pagina) {
        if (std::abs(o.y0 - ys[n]) < 1) {
            r << o;
        }
    }
    std::sort(r.begin(), r.end(), [](const Palavra &a, const Palavra &b) { return a.x0 < b.x0; });
    return r;
}

// Whether the word `texto` of `linha` ends `mm` millimetres from the page's
// left edge (right-aligned there), within 0.6 points.
inline bool terminaEm(const PaginaPdf &linha, const QString &texto, double mm)
{
    for (const Palavra &w : linha) {
        if (w.texto == texto) {
            return std::abs(w.x1 - mm * 72 / 25.4) < 0.6;
        }
    }
    return false;
}

} // namespace testpdf
