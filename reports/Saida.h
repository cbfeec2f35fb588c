#pragma once

#include "reports/Desenho.h"

#include <QStringView>

class Prompt;
class QIODevice;

// What the headless core asks of the graphical side for reports: real text
// measures, the current printer's paper, showing a finished run (preview,
// printer or file) and writing PDF. The program installs its own at start
// (SaidaQt); without one, text is measured at a fixed pitch, the paper is A4
// without unprintable edges, showing does nothing and PDF fails.
namespace rel {

// The failure of printing on a computer without a printer. Preview and PDF
// need no printer; only sending pages to one does.
inline constexpr QStringView SemImpressora =
    u"Não há impressora instalada neste computador.\n\n"
    u"O relatório pode ser visto na tela (Visualização) ou salvo em PDF (Salvar... na Visualização). "
    u"Para imprimir no papel, instale uma impressora no sistema.";

// The current printer's paper and the edges it cannot print on, in
// millimetres; A4 without edges when there is no printer.
struct Papel {
    double largura = 210;
    double altura = 297;
    double bordaSuperior = 0;
    double bordaInferior = 0;
};

class Saida
{
public:
    virtual ~Saida() = default;

    virtual const Medidor &medidor() const;
    virtual Papel papel() const;
    // Whether the current printer offers a font of that name.
    virtual bool fonteDaImpressora(const QString &nome) const;
    // Shows a finished run: with `configurar`, the set-up dialog first
    // (destination preview, printer or file); otherwise the preview. A
    // failure raises Erro; the preview reports its own through `prompt`.
    virtual void mostrar(const Documento &documento, bool configurar, Prompt *prompt);
    // Writes the run as PDF into `destino`; raises Erro when it cannot.
    virtual void gravarPdf(const Documento &documento, QIODevice &destino) const;
};

// nullptr puts the headless one back.
void setSaida(Saida *saida);
Saida &saida();

} // namespace rel
