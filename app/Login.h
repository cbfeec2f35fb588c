#pragma once

#include "data/ModuloDados.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The log-in window: server, database, user and password. OK only while the
// database, user and password are filled (an empty server opens the database
// file on this computer); Enter and Down go to the next edit, Up to the previous.
class TfLogin : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 2;

    explicit TfLogin(QWidget *parent = nullptr);

    void preencher(const LoginValores &valores);
    LoginValores valores() const;

    QLineEdit *eServidor;
    QLineEdit *eBancoDados;
    QLineEdit *eUsuario;
    QLineEdit *eSenha;
    QPushButton *bOK;
    QPushButton *bCancelar;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizarOK();
};

// Shows TfLogin modally for the data module's start-up.
class LoginDialogo : public LoginUi
{
public:
    bool mostrar(LoginValores &valores) override;
    // After a refused user or password: the next showing keeps what was
    // typed but the password, which is cleared and has the cursor.
    void repetir() { m_repetir = true; }
    // The values of the last OK.
    const LoginValores &digitados() const { return m_digitados; }

    // Proposed instead of the settings' password at the next log-in (the one
    // just chosen on the first run).
    QString senhaProposta;

private:
    LoginValores m_digitados;
    bool m_repetir = false;
};

class Prompt;
class TdmA;

// The data module's start-up with its log-in window. A wrong user or
// password is told ("Usuário ou senha incorreta.") and the window comes back
// to type it again, as often as the user wants; false when he cancels. Any
// other failure is raised, as the start-up raises it.
bool Entrar(TdmA &dm, LoginDialogo &login, Prompt &prompt, const QString &ini);
