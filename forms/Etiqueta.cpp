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

TfEtiqueta::TfEtiqueta(TdmA &dm, QWidget *parent) : TfDialogo(dm, QStringLiteral("fEtiqueta"), parent)
{
    setWindowTitle(QStringLiteral("Etiqueta"));
    auto *form = new QFormLayout;
    corpo()->addLayout(form);
    const auto campo = [this, form](const char *nome, const QString &rotulo, const QString &dica) {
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
    eMargemEsquerda = campo("eMargemEsquerda", QStringLiteral("Margem &Esquerda"), QString());
    eMargemDireita = campo("eMargemDireita", QStringLiteral("Margem &Direita"), QString());
    eMargemSuperior = campo("eMargemSuperior", QStringLiteral("Margem &Superior"), QString());
    eMargemInferior = campo("eMargemInferior", QStringLiteral("Margem &Inferior"), QString());
    eLargura = campo("eLargura", QStringLiteral("&Largura"), QStringLiteral("Largura da etiqueta."));
    eAltura = campo("eAltura", QStringLiteral("&Altura"), QStringLiteral("Atura da etiqueta."));
    eEspaco = campo("eEspaco", QStringLiteral("Espaç&o"), QStringLiteral("Espaço entre as etiquetas."));
    eFonte = campo("eFonte", QStringLiteral("&Fonte"), QString());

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

QList<QLineEdit *> TfEtiqueta::edits() const
{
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
}

void TfEtiqueta::FormShow()
{
    try {
        const QStringList valores = TextosEtiqueta(LerEtiqueta(dm()));
        const QList<QLineEdit *> campos = edits();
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
        if (const auto *campo = dynamic_cast<const ErroCampoEtiqueta *>(&e)) {
            edits().at(campo->campo)->setFocus();
        }
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
    }
}
