/*
 * Builds the user dialog's three edits and checks them before handing the name and password to the
 * caller's work. The name edit takes only unaccented letters, digits and "_", and is upper-cased
 * as it is typed. OK is enabled only while all three edits hold text. aOKExecute runs its checks
 * in a fixed order: each failure moves focus to the edit at fault and throws, and m_trabalho runs
 * only when every check passes.
 */
#include "admin/Usuario.h"

#include "base/Erro.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfUsuario::TfUsuario(TdmA &dm, const QString &titulo, QWidget *parent) : TfDialogo(dm, QStringLiteral("fUsuario"), parent)
{
    setWindowTitle(titulo);
    auto *form = new QFormLayout;
    eUsuario = new QLineEdit(this);
    eUsuario->setObjectName(QStringLiteral("eUsuario"));
    eUsuario->setMaxLength(31);
    eUsuario->setToolTip(QStringLiteral("Não usar acento no nome do usuário."));
    // Letters without accents, digits and "_", shown in upper case as typed.
    eUsuario->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), eUsuario));
    // textEdited fires only for the user's typing, not for setText, so the setText below does not
    // call this again. The cursor is saved because setText moves it to the end: typing "a" at
    // position 2 of "ABC" gives "ABaC", which becomes "ABAC" with the cursor kept at 3.
    connect(eUsuario, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas != texto) {
            const int cursor = eUsuario->cursorPosition();
            eUsuario->setText(maiusculas);
            eUsuario->setCursorPosition(cursor);
        }
    });
    eSenha = new QLineEdit(this);
    eSenha->setObjectName(QStringLiteral("eSenha"));
    eConfirmarSenha = new QLineEdit(this);
    eConfirmarSenha->setObjectName(QStringLiteral("eConfirmarSenha"));
    for (QLineEdit *e : {eSenha, eConfirmarSenha}) {
        e->setMaxLength(32);
        e->setEchoMode(QLineEdit::Password);
    }
    form->addRow(QStringLiteral("&Usuário"), eUsuario);
    form->addRow(QStringLiteral("&Senha"), eSenha);
    form->addRow(QStringLiteral("&Confirmar Senha"), eConfirmarSenha);
    corpo()->addLayout(form);
    for (QLineEdit *e : {eUsuario, eSenha, eConfirmarSenha}) {
        // textChanged also fires for setText, so fixarUsuario's name updates OK too.
        connect(e, &QLineEdit::textChanged, this, &TfUsuario::habilitarOK);
    }
    // All three edits start empty, so OK starts disabled.
    habilitarOK();
    setMinimumWidth(360);
    // The buttons were made first: the edits come first when tabbing.
    setTabOrder(eUsuario, eSenha);
    setTabOrder(eSenha, eConfirmarSenha);
    setTabOrder(eConfirmarSenha, bOK);
    setTabOrder(bOK, bCancelar);
    eUsuario->setFocus();
}

void TfUsuario::fixarUsuario(const QString &usuario)
{
    eUsuario->setText(usuario);
    eUsuario->setReadOnly(true);
    // With no focus, Tab skips the read-only name.
    eUsuario->setFocusPolicy(Qt::NoFocus);
    eSenha->setFocus();
}

QString TfUsuario::usuario() const
{
    // Text given by setText, as in fixarUsuario, is not checked by the validator, so it is trimmed
    // and upper-cased here too.
    return eUsuario->text().trimmed().toUpper();
}

void TfUsuario::habilitarOK()
{
    const bool cheio = !eUsuario->text().isEmpty() && !eSenha->text().isEmpty() && !eConfirmarSenha->text().isEmpty();
    aOK->setEnabled(cheio);
    bOK->setEnabled(cheio);
}

void TfUsuario::aOKExecute()
{
    if (!aOK->isEnabled()) {
        // Aplicacao::notify catches ErroSilencioso and shows nothing, so a disabled OK that is
        // still triggered simply does nothing.
        throw ErroSilencioso();
    }
    const QString nome = usuario();
    // SYSDBA is refused only under the exact caption "Inserir Usuário". Under other captions, such
    // as a password change, the name passes.
    if (windowTitle() == QStringLiteral("Inserir Usuário") && nome == QLatin1String("SYSDBA")) {
        eUsuario->setFocus();
        throw Erro(QStringLiteral("Usuário não pode ser SYSDBA."));
    }
    // The passwords are compared as typed, without trimming.
    if (eSenha->text() != eConfirmarSenha->text()) {
        eSenha->setFocus();
        throw Erro(QStringLiteral("Senha não confirmada."));
    }
    // A name starting with a digit or "_", such as "1ABC" or "_ADM", is refused, and so is an
    // empty name.
    if (nome.isEmpty() || nome.at(0) < u'A' || nome.at(0) > u'Z') {
        eUsuario->setFocus();
        throw Erro(QStringLiteral("Usuário deve iniciar com letra A..Z"));
    }
    // Without a work, OK only runs the checks.
    if (m_trabalho) {
        m_trabalho(nome, eSenha->text());
    }
}
