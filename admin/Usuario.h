#pragma once

#include "forms/Dialogo.h"

#include <functional>

class QLineEdit;

// A server user's name and password, typed twice. The caller gives the
// caption ("Inserir Usuário", "Alterar Senha Usuário", ...) and the work to
// do with what was typed; a refused entry or a failed work keeps the dialog
// open with what the user typed.
class TfUsuario : public TfDialogo
{
    Q_OBJECT

public:
    using Trabalho = std::function<void(const QString &usuario, const QString &senha)>;

    TfUsuario(TdmA &dm, const QString &titulo, QWidget *parent = nullptr);

    // A fixed name: filled in and not editable.
    void fixarUsuario(const QString &usuario);
    void setTrabalho(Trabalho trabalho) { m_trabalho = std::move(trabalho); }

    QString usuario() const;

    QLineEdit *eUsuario;
    QLineEdit *eSenha;
    QLineEdit *eConfirmarSenha;

protected:
    void aOKExecute() override;
    bool permanecerAberto() const override { return false; }

private:
    void habilitarOK();
    Trabalho m_trabalho;
};
