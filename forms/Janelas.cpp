/*
 * Keeps a single process-wide pointer to the window factory and makes picker windows through it. A
 * local factory installs itself when built and, when it goes, puts back the one it displaced, but
 * only if it is still the current one.
 */
#include "forms/Janelas.h"

#include "forms/Cadastro.h"

namespace {

TFabricaJanelas *g_fabrica = nullptr;

} // namespace

TFabricaJanelas *fabricaJanelas()
{
    return g_fabrica;
}

void instalarFabricaJanelas(TFabricaJanelas *fabrica)
{
    g_fabrica = fabrica;
}

TfCadastro *criarCadastro(const QString &nome, TdmA &dm, QWidget *pai)
{
    if (!g_fabrica) {
        return nullptr;
    }
    TfBase *janela = g_fabrica->criar(nome, dm, pai);
    if (auto *cadastro = qobject_cast<TfCadastro *>(janela)) {
        return cadastro;
    }
    // A window of that name that is not a registration window is deleted here, because the caller
    // only gets null and could not free it.
    delete janela;
    return nullptr;
}

TFabricaJanelasLocal::TFabricaJanelasLocal(Criar criar) : m_criar(std::move(criar)), m_anterior(g_fabrica)
{
    g_fabrica = this;
}

TFabricaJanelasLocal::~TFabricaJanelasLocal()
{
    if (g_fabrica == this) {
        g_fabrica = m_anterior;
    }
}

TfBase *TFabricaJanelasLocal::criar(const QString &nome, TdmA &dm, QWidget *pai)
{
    return m_criar ? m_criar(nome, dm, pai) : nullptr;
}
