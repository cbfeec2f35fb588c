#pragma once

#include "reports/Pintura.h"
#include "reports/Saida.h"

#include <algorithm>
#include <vector>

// What the report benchmarks share: the program's report output without
// widgets or printers, and the median of the timed runs.
namespace apoio {

// The real font measures and Qt's PDF; the paper is A4 with no unprintable
// edges, as on a computer without a printer.
class SaidaGui : public rel::Saida
{
public:
    const rel::Medidor &medidor() const override { return m_medidor; }
    void gravarPdf(const rel::Documento &documento, QIODevice &destino) const override { rel::GravarPdf(documento, destino); }

private:
    rel::MedidorQt m_medidor;
};

// The resolution rel::GravarPdf writes at.
inline constexpr int Resolucao = 1200;

inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace apoio
