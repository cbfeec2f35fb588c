#pragma once

#include "base/Progresso.h"

#include <memory>

class QProgressDialog;
class QWidget;

// The program's progress window for long tasks: the task's title, what is
// being done, a bar (or a moving one when the total is not known) and a
// "Cancelar" that works. It keeps the other windows out of reach while the
// task runs, and keeps repainting during a blocking wait.
class JanelaProgresso : public ui::Progresso
{
public:
    JanelaProgresso(const QString &titulo, int total, QWidget *pai = nullptr);
    ~JanelaProgresso() override;

    bool passo(int feito, const QString &texto) override;
    void aguardar(const std::function<void()> &trabalho) override;

    // Makes this window the one every long task of the program shows.
    static void instalar();

private:
    std::unique_ptr<QProgressDialog> m_dialogo;
};
