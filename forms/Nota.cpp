/*
 * Builds the delivery notes window as a document window over the notes record set, with its names
 * and table.
 */
#include "forms/Nota.h"

#include "data/ModuloDados.h"

TfNota::TfNota(TdmA &dm, QWidget *parent)
    : TfDocumento(dm, *dm.cdsNota,
                  {QStringLiteral("fNota"), QStringLiteral("Nota"), QStringLiteral("NOTA"), QString(),
                   QStringLiteral("Códigof Nota\r\nDefinido pelo fornecedor")},
                  parent)
{
}
