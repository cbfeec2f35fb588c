/*
 * Builds the return-call window on the data module's cdsCE record set, then adds a report action
 * keyed on the CODIGO and CODIGOF columns and an edit for the VENCIMENTO field.
 */
#include "forms/CE.h"

#include "forms/Cadastro.h"
#include "forms/RelatorioCE.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QMenu>

TfCE::TfCE(TdmA &dm, QWidget *parent)
    : TfDocumento(dm, *dm.cdsCE,
                  {QStringLiteral("fCE"), QStringLiteral("Chamada Encalhe"), QStringLiteral("CE"),
                   QStringLiteral("VENCIMENTO, "), QStringLiteral("Códigof Chamada Encalhe\r\nDefinido pelo fornecedor")},
                  parent)
{
    aRelatorioCE = NovaAcaoRelatorioCE(*this, QStringLiteral("CODIGO"), QStringLiteral("CODIGOF"));

    dbeVencimento = adicionarCampo("VENCIMENTO", QStringLiteral("Venci&mento"));
}
