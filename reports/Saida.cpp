/*
 * Gives the headless defaults for report output and keeps the one installed Saida, returning the
 * headless instance whenever none is set.
 */
#include "reports/Saida.h"

#include "base/Erro.h"

namespace rel {

namespace {

// Not owned here: an installed Saida must outlive every call to saida().
Saida *g_saida = nullptr;

} // namespace

const Medidor &Saida::medidor() const
{
    static const MedidorFixo fixo;
    return fixo;
}

Papel Saida::papel() const
{
    return {};
}

bool Saida::fonteDaImpressora(const QString &) const
{
    return false;
}

void Saida::mostrar(const Documento &, bool, Prompt *)
{
}

void Saida::gravarPdf(const Documento &, QIODevice &) const
{
    throw Erro(QStringLiteral("Não há como gerar PDF sem a parte gráfica do programa."));
}

void setSaida(Saida *saida)
{
    g_saida = saida;
}

Saida &saida()
{
    static Saida semGraficos;
    return g_saida ? *g_saida : semGraficos;
}

} // namespace rel
