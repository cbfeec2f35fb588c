#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The one way long work (imports, bulk actions, e-mail to lists, downloads,
// backups) tells the user how far it got and learns that the user cancelled.
// The core asks for a Progresso; the program shows a progress window with a
// working "Cancelar", tests and command-line tools install their own (or get
// a silent one).
//
//     auto p = ui::progresso(QStringLiteral("Email"), total);
//     for (...) {
//         if (!p->passo(feitos, QStringLiteral("Enviando para ") + email)) break;
//         p->aguardar([&] { EnviarEmail(...); }); // the window repaints meanwhile
//     }
namespace ui {

class Progresso
{
public:
    virtual ~Progresso() = default;

    // Step `feito` of the total given at the start (0: not known) and what is
    // being done now. Returns false once the user cancelled: the caller stops
    // between items, leaving what is done done.
    virtual bool passo(int feito, const QString &texto);

    // Runs blocking work that touches neither the database nor the windows (a
    // network call) while the window keeps repainting and "Cancelar" answers.
    // The work's failure is raised here. Network calls of the core running in
    // it give up early once the user cancelled (see interrompido()).
    virtual void aguardar(const std::function<void()> &trabalho);

    // Whether the user cancelled; safe from any thread.
    bool cancelado() const { return m_cancelado.load(); }
    void cancelar() { m_cancelado = true; }

protected:
    std::atomic<bool> m_cancelado{false};
};

using FabricaProgresso = std::function<std::unique_ptr<Progresso>(const QString &titulo, int total)>;
void setFabricaProgresso(FabricaProgresso fabrica);
// A progress for a task: the program's window, or a silent one.
std::unique_ptr<Progresso> progresso(const QString &titulo, int total);

// Whether the task whose work runs on this thread (inside Progresso::aguardar)
// was cancelled: network loops ask it to stop early.
bool interrompido();

// Marks the calling thread as running the work of `p` while it lives (used by
// the implementations of aguardar).
class ExecutandoPara
{
public:
    explicit ExecutandoPara(const Progresso *p);
    ~ExecutandoPara();
    ExecutandoPara(const ExecutandoPara &) = delete;
    ExecutandoPara &operator=(const ExecutandoPara &) = delete;

private:
    const Progresso *m_anterior;
};

} // namespace ui
