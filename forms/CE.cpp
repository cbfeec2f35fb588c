#include "forms/CE.h"

#include "forms/Cadastro.h"
#include "forms/RelatorioCE.h"

#include "data/A.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QMenu>

TfCE::TfCE(TdmA &dm, QWidget *parent)
    : TfDocumento(dm, *dm.cdsCE,
                  {QStringLiteral("fCE"), QStringLiteral("Chamada Encalhe"), QStringLiteral("CE"),
                   QStringLiteral("VENCIMENTO, "),
                   QStringLiteral("Códigof Chamada Encalhe\r\nDefinido pelo fornecedor"), 310},
                  parent)
{
    aRelatorioCE = new QAction(QStringLiteral("Relatório Chamada Encalhe..."), this);
    aRelatorioCE->setObjectName(QStringLiteral("aRelatorioCE"));
    aRelatorioCE->setProperty("tag", 460);
    aRelatorioCE->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    addAction(aRelatorioCE);
    pmCadastro->addAction(aRelatorioCE);
    // Enabled as the frame's list actions: with calls in the list.
    aRelatorioCE->setEnabled(aRota->isEnabled());
    connect(aRota, &QAction::enabledChanged, aRelatorioCE, &QAction::setEnabled);
    connect(aRelatorioCE, &QAction::triggered, this, [this] {
        TfRelatorioCE dialogo(this->dm(), this);
        dialogo.preencher(registros().fieldByName(QStringLiteral("CODIGO")).asInteger(),
                          registros().fieldByName(QStringLiteral("CODIGOF")).asString());
        dialogo.exec();
    });

    dbeVencimento = adicionarCampo("VENCIMENTO", QStringLiteral("Venci&mento"));
}
