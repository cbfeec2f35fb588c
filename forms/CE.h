#pragma once

#include "forms/Documento.h"

// The return calls window: records, searches, corrects and closes the
// distributors' return calls (their editions are keyed in the items window).
// Also the F12 picker of the windows that refer to a call.
class TfCE : public TfDocumento
{
    Q_OBJECT

public:
    explicit TfCE(TdmA &dm, QWidget *parent = nullptr);

    QAction *aRelatorioCE;
    TDBEdit *dbeVencimento;
};
