/*
 * Holds the log-in window, LoginDialogo, which adapts it to the data module's LoginUi, and
 * Entrar's retry loop. Entrar calls dm.DataModuleCreate with the LoginDialogo. When that raises
 * the refused-login message, Entrar shows it and calls repetir, so the next LoginDialogo::mostrar
 * refills the window with the last typed values and an empty password. LoginDialogo keeps what was
 * typed at each OK in m_digitados, which is the source for that refill.
 */
#include "app/Login.h"

#include "app/Ajuda.h"
#include "base/Erro.h"
#include "base/Prompt.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

TfLogin::TfLogin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Login"));
    // F1 opens the help page for context 2 in the shared help window.
    setProperty("helpContext", HelpContext);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [] { TfAjuda::mostrar(HelpContext); });

    const auto edit = [this](const char *name, int maxLength, const QString &hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setToolTip(hint);
        // The dialog filters each edit's keys, so Enter, Up and Down are handled in eventFilter.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TfLogin::atualizarOK);
        return e;
    };
    eServidor = edit("eServidor", 31,
                     QStringLiteral("IP ou nome do servidor.\nExemplos: 192.168.0.10, localhost, SERVIDOR\n"
                                    "Vazio: o arquivo do banco de dados neste computador."));
    eBancoDados = edit("eBancoDados", 70,
                       QStringLiteral("Apelido ou pasta e nome do banco de dados\n"
                                      "Exemplos: VELTO, /var/lib/velto/velto.fdb"));
    eUsuario = edit("eUsuario", 31, QString());
    eSenha = edit("eSenha", 32, QString());
    eSenha->setEchoMode(QLineEdit::Password);
    eSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    auto *form = new QFormLayout;
    const auto label = [&](const QString &text, QLineEdit *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        form->addRow(l, buddy);
    };
    label(QStringLiteral("Ser&vidor"), eServidor);
    label(QStringLiteral("&Banco Dados"), eBancoDados);
    label(QStringLiteral("&Usuário"), eUsuario);
    label(QStringLiteral("&Senha"), eSenha);

    auto *buttons = new QDialogButtonBox(this);
    bOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    bCancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    // Return pressed in an edit is consumed by eventFilter and never reaches this default button.
    // It only acts when focus is on a button.
    bOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setTabOrder(eServidor, eBancoDados);
    setTabOrder(eBancoDados, eUsuario);
    setTabOrder(eUsuario, eSenha);
    setTabOrder(eSenha, bOK);
    setTabOrder(bOK, bCancelar);
    setMinimumWidth(420);

    eUsuario->setFocus();
    // The edits start empty and no textChanged has fired yet, so OK's first state is set here.
    atualizarOK();
}

void TfLogin::preencher(const LoginValores &v)
{
    eServidor->setText(v.servidor);
    eBancoDados->setText(v.bancoDados);
    eUsuario->setText(v.usuario);
    eSenha->setText(v.senha);
    // The setText calls above fire textChanged, so OK is updated before focus goes to the user
    // edit.
    eUsuario->setFocus();
}

LoginValores TfLogin::valores() const
{
    return {eServidor->text(), eBancoDados->text(), eUsuario->text(), eSenha->text()};
}

void TfLogin::atualizarOK()
{
    // An empty server is the single-workstation mode (the database file opened
    // on this computer), so only the other three are required.
    bOK->setEnabled(!eBancoDados->text().isEmpty() && !eUsuario->text().isEmpty() && !eSenha->text().isEmpty());
}

bool TfLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys with Shift, Ctrl or Alt pass through untouched. KeypadModifier is allowed so that
        // the keypad Enter counts.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // From the last edit there is no next one: Enter logs in.
                if (watched == eSenha) {
                    if (bOK->isEnabled()) {
                        bOK->click();
                    }
                    // The key is consumed even when OK is disabled, so Enter on an incomplete form
                    // does nothing.
                    return true;
                }
                focusNextChild();
                return true;
            case Qt::Key_Down:
                focusNextChild();
                return true;
            case Qt::Key_Up:
                focusPreviousChild();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool LoginDialogo::mostrar(LoginValores &valores)
{
    TfLogin janela;
    if (!senhaProposta.isEmpty()) {
        // std::exchange empties senhaProposta, so the proposed password is used for one showing
        // only. Later showings keep the settings' password.
        valores.senha = std::exchange(senhaProposta, QString());
    }
    if (std::exchange(m_repetir, false)) {
        // In a repeat, the caller's values are replaced by the last typed ones, so a proposed
        // password set above is dropped too.
        valores = m_digitados;
        valores.senha.clear();
        janela.preencher(valores);
        // preencher puts focus on the user edit, so the password edit is focused after it.
        janela.eSenha->setFocus();
    } else {
        janela.preencher(valores);
    }
    if (janela.exec() != QDialog::Accepted) {
        // On Cancel, m_digitados and the caller's values are left as they were.
        return false;
    }
    // The caller's values and m_digitados both get what OK accepted.
    valores = m_digitados = janela.valores();
    return true;
}

bool Entrar(TdmA &dm, LoginDialogo &login, Prompt &prompt, const QString &ini)
{
    // The loop repeats only for a refused log-in. DataModuleCreate's own result, including false
    // when the user cancels, is returned as it is.
    for (;;) {
        try {
            return dm.DataModuleCreate(login, prompt, ini);
        } catch (const Erro &e) {
            // Only an error whose text equals MensagemLoginRecusado() is retried. Every other Erro
            // is raised again unchanged.
            if (e.message() != MensagemLoginRecusado()) {
                throw;
            }
            prompt.erro(e.message());
            login.repetir();
        }
    }
}
