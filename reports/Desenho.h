#pragma once

#include <QString>

#include <vector>

// A report run as it comes out of the report code: pages of drawing
// operations in millimetres, measured from the paper's top-left corner. The
// core records them without any graphics library; the graphical side replays
// them on the preview, a printer or a PDF file, and the text outputs read
// their texts back.
namespace rel {

inline constexpr double MmPorPolegada = 25.4;
inline constexpr double MmPorPonto = MmPorPolegada / 72.0;

struct Fonte {
    QString nome = QStringLiteral("Arial");
    double tamanho = 10; // points
    bool operator==(const Fonte &) const = default;
};

enum class Alinhamento { Esquerda, Direita, Centro };

struct Operacao {
    enum class Tipo { Texto, Linha, Retangulo };
    Tipo tipo = Tipo::Texto;
    // Text: `x` is where the text starts, ends or has its middle (by
    // `alinhamento`) and `y` its baseline. Line: from (x, y) to (x2, y2).
    // Rectangle: the outline between the corners (x, y) and (x2, y2).
    double x = 0;
    double y = 0;
    double x2 = 0;
    double y2 = 0;
    QString texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    // Text: its width in the font as measured when it was recorded.
    double largura = 0;
    // Lines and rectangles: the pen's width.
    double espessura = 0.2;

    // Where the text starts and ends, by its alignment and measured width.
    double esquerda() const;
    double direita() const;
};

struct Pagina {
    std::vector<Operacao> operacoes;
};

struct Documento {
    QString titulo;
    double largura = 210; // the paper, portrait A4 unless the printer says otherwise
    double altura = 297;
    std::vector<Pagina> paginas;
    QString pasta; // the configured documents folder: where saving proposes to write
};

// Text measuring in millimetres. The graphical side measures with the real
// fonts (the ones the PDF and the printer use); without it a fixed pitch
// stands in, so the core also runs where no font is available.
class Medidor
{
public:
    virtual ~Medidor() = default;
    virtual double largura(const Fonte &fonte, const QString &texto) const = 0;
    // From the top of a line of this font down to its baseline.
    virtual double ascendente(const Fonte &fonte) const = 0;
    // From one line's baseline to the next one's.
    virtual double alturaLinha(const Fonte &fonte) const = 0;
};

// Every character 0.55 of the font size wide, the baseline at 0.9 of it and
// lines 1.15 of it apart: about the proportions of Arial.
class MedidorFixo : public Medidor
{
public:
    double largura(const Fonte &fonte, const QString &texto) const override;
    double ascendente(const Fonte &fonte) const override;
    double alturaLinha(const Fonte &fonte) const override;
};

} // namespace rel
