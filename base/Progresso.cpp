/*
 * Hands out progress objects from an installed factory or a silent default, and tracks per thread
 * which task's aguardar is running so interrompido() can see its cancellation.
 */
#include "base/Progresso.h"

namespace ui {
namespace {

FabricaProgresso &fabrica()
{
    static FabricaProgresso f;
    return f;
}

// Saved and restored by ExecutandoPara, so nested aguardar calls hand back the outer task on the
// way out.
thread_local const Progresso *t_tarefa = nullptr;

} // namespace

bool Progresso::passo(int, const QString &)
{
    return !cancelado();
}

void Progresso::aguardar(const std::function<void()> &trabalho)
{
    const ExecutandoPara marca(this);
    trabalho();
}

void setFabricaProgresso(FabricaProgresso f)
{
    fabrica() = std::move(f);
}

std::unique_ptr<Progresso> progresso(const QString &titulo, int total)
{
    if (fabrica()) {
        if (auto p = fabrica()(titulo, total)) {
            return p;
        }
    }
    // With no factory, or one that returns null, the caller gets a silent Progresso.
    return std::make_unique<Progresso>();
}

bool interrompido()
{
    return t_tarefa && t_tarefa->cancelado();
}

ExecutandoPara::ExecutandoPara(const Progresso *p) : m_anterior(t_tarefa)
{
    t_tarefa = p;
}

ExecutandoPara::~ExecutandoPara()
{
    t_tarefa = m_anterior;
}

} // namespace ui
