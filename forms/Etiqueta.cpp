/*
 * Edits the label geometry through eight digit-only edits, and edits() fixes their order, which is
 * the order of the saved columns and the index carried by ErroCampoEtiqueta. Showing the dialog
 * loads the saved values and selects the first edit. OK only checks the texts with
 * GeometriaDosTextos and, on a bad field, shows the message, focuses that field and stops with a
 * silent error. "Salvar" in the pop-up menu saves the texts and points at a bad field the same
 * way.
 */
#include "forms/Etiqueta.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Etiqueta.h"
#include "base/Prompt.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TfEtiqueta::TfEtiqueta(TdmA &dm, QWidget *parent) : TfDialogo(dm, QStringLiteral("fEtiqueta"), parent)
{
    setWindowTitle(QStringLiteral("Etiqueta"));
    auto *form = new QFormLayout;
    corpo()->addLayout(form);
    const auto campo = [this, form](const char *nome, const QString &rotulo, const QString &dica) {
        // Every measure starts as "0", is limited to 10 characters and accepts digits only.
        auto *e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(10);
        e->setToolTip(dica);
        somenteDigitos(e);
        auto *l = new QLabel(rotulo, this);
        l->setBuddy(e);
        form->addRow(l, e);
        return e;
    };
    eMargemEsquerda = campo("eMargemEsquerda", QStringLiteral("Margem &Esquerda (mm)"), QString());
    eMargemDireita = campo("eMargemDireita", QStringLiteral("Margem &Direita (mm)"), QString());
    eMargemSuperior = campo("eMargemSuperior", QStringLiteral("Margem &Superior (mm)"), QString());
    eMargemInferior = campo("eMargemInferior", QStringLiteral("Margem &Inferior (mm)"), QString());
    eLargura = campo("eLargura", QStringLiteral("&Largura (mm)"), QStringLiteral("Largura da etiqueta."));
    eAltura = campo("eAltura", QStringLiteral("&Altura (mm)"), QStringLiteral("Atura da etiqueta."));
    eEspaco = campo("eEspaco", QStringLiteral("Espaç&o (mm)"), QStringLiteral("Espaço entre as etiquetas."));
    eFonte = campo("eFonte", QStringLiteral("&Fonte (pontos)"), QString());

    aSalvar = new QAction(QStringLiteral("Salvar"), this);
    aSalvar->setObjectName(QStringLiteral("aSalvar"));
    addAction(aSalvar);
    connect(aSalvar, &QAction::triggered, this, [this] { aSalvarExecute(); });
    pmEtiqueta = new QMenu(this);
    pmEtiqueta->setObjectName(QStringLiteral("pmEtiqueta"));
    pmEtiqueta->addAction(aSalvar);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { pmEtiqueta->popup(mapToGlobal(p)); });
    setFocusProxy(eMargemEsquerda);
}

void TfEtiqueta::aOKExecute()
{
    try {
        // The result is discarded because this call only validates; a bad field is reported by its
        // index in edits().
        GeometriaDosTextos(textos());
    } catch (const ErroCampoEtiqueta &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
        focar(edits().at(e.campo));
        // The message has already been shown, so a silent error is thrown to stop OK from going on
        // without a second message.
        throw ErroSilencioso();
    }
}

bool TfEtiqueta::focusNextPrevChild(bool next)
{
    // Only forward movement out of eFonte is redirected; Shift+Tab and every other field use the
    // base behaviour.
    if (next && focusWidget() == eFonte) {
        bOK->setFocus(Qt::TabFocusReason);
        return true;
    }
    return TfDialogo::focusNextPrevChild(next);
}

void TfEtiqueta::focar(QLineEdit *campo)
{
    campo->setFocus(Qt::OtherFocusReason);
    campo->selectAll();
}

QList<QLineEdit *> TfEtiqueta::edits() const
{
    // The position in this list is the index ErroCampoEtiqueta.campo refers to, and it must match
    // the order of textos() and of the saved values.
    return {eMargemEsquerda, eMargemDireita, eMargemSuperior, eMargemInferior, eLargura, eAltura, eEspaco, eFonte};
}

QStringList TfEtiqueta::textos() const
{
    QStringList t;
    for (const QLineEdit *e : edits()) {
        t << e->text();
    }
    return t;
}

void TfEtiqueta::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    FormShow();
    // Typing goes into the first measure, replacing the value shown.
    focar(eMargemEsquerda);
}

void TfEtiqueta::FormShow()
{
    try {
        const QStringList valores = TextosEtiqueta(LerEtiqueta(dm()));
        const QList<QLineEdit *> campos = edits();
        // Each saved value goes to the edit at the same position.
        for (int i = 0; i < campos.size(); ++i) {
            campos[i]->setText(valores.at(i));
        }
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
    }
}

void TfEtiqueta::aSalvarExecute()
{
    try {
        SalvarEtiqueta(dm(), textos());
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
        // Only a field error moves the focus; any other error is just shown.
        if (const auto *campo = dynamic_cast<const ErroCampoEtiqueta *>(&e)) {
            focar(edits().at(campo->campo));
        }
    }
}
