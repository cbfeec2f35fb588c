#include "forms/CE.h"

#include "forms/Cadastro.h"

#include "data/A.h"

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
    // The return-call report comes later; until then its action stays off.
    aRelatorioCE->setEnabled(false);
    pmCadastro->addAction(aRelatorioCE);

    dbeVencimento = adicionarCampo("VENCIMENTO", QStringLiteral("Venci&mento"));
}
