/*
 * Derives a recorded text's extent from its anchor and alignment, and gives the fixed-pitch
 * measures as multiples of the font size converted from points to millimetres.
 */
#include "reports/Desenho.h"

namespace rel {

double Operacao::esquerda() const
{
    switch (alinhamento) {
    case Alinhamento::Direita:
        // A right-aligned text anchored at 100 mm with width 20 mm spans 80 to 100 mm.
        return x - largura;
    case Alinhamento::Centro:
        return x - largura / 2;
    case Alinhamento::Esquerda:
        break;
    }
    return x;
}

double Operacao::direita() const
{
    return esquerda() + largura;
}

double MedidorFixo::largura(const Fonte &fonte, const QString &texto) const
{
    // Ten characters at 10 pt: 10 × 0.55 × 10 × 25.4 / 72 ≈ 19.4 mm.
    return texto.size() * 0.55 * fonte.tamanho * MmPorPonto;
}

double MedidorFixo::ascendente(const Fonte &fonte) const
{
    return 0.9 * fonte.tamanho * MmPorPonto;
}

double MedidorFixo::alturaLinha(const Fonte &fonte) const
{
    return 1.15 * fonte.tamanho * MmPorPonto;
}

} // namespace rel
