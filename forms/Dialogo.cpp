#include "forms/Dialogo.h"

#include "data/ModuloDados.h"
#include "base/Prompt.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out the modal dialogs' body above OK and Cancelar and routes OK through one action, so the
// button and any other trigger of aOK run the same work, error handling and close-or-stay choice.
TfDialogo::TfDialogo(TdmA &dm, const QString &nome, QWidget *parent) : TfBase(dm, nome, parent)
{
    auto *layout = new QVBoxLayout(this);
    m_corpo = new QVBoxLayout;
    layout->addLayout(m_corpo);
    auto *buttons = new QDialogButtonBox(this);
    bOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    layout->addWidget(buttons);
    aOK = new QAction(QStringLiteral("OK"), this);
    aOK->setObjectName(QStringLiteral("aOK"));
    connect(aOK, &QAction::triggered, this, &TfDialogo::ok);
    // The button only triggers aOK; ok runs from the action.
    connect(bOK, &QPushButton::clicked, aOK, &QAction::trigger);
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// With no work defined, OK goes straight to the close-or-stay choice.
void TfDialogo::aOKExecute()
{
}

bool TfDialogo::permanecerAberto() const
{
    return dm().preferencias.RetornarJanelaAnterior;
}

void TfDialogo::ok()
{
    try {
        aOKExecute();
    } catch (const ErroSilencioso &) {
        return;
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
        return;
    }
    if (permanecerAberto()) {
        // The user comes back to the dialog (to print again, say).
        bOK->setFocus();
        return;
    }
    accept();
}
