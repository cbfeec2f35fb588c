#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

class QLineEdit;
class TDBComboBox;
class TDBEdit;

// The return calls window: records, searches, corrects and closes the
// distributors' return calls (their editions are keyed in the items window).
// Also the F12 picker of the windows that refer to a call.
class TfCE : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfCE(TdmA &dm, QWidget *parent = nullptr);

    TPainelPesquisa *painel;
    QAction *aContar;
    QAction *aPesquisa;
    QAction *aRelatorioCE;

    QLineEdit *eCodigoDe;
    QLineEdit *eCodigoAte;
    QLineEdit *eCodigofDe;
    QLineEdit *eCodigofAte;
    TPainelPesquisa::Datas emissao;
    TPainelPesquisa::Datas alteracao;

    TDBEdit *dbeCodigo;
    TDBEdit *dbeCodigof;
    TDBEdit *dbeEmissao;
    TDBEdit *dbeAlteracao;
    TDBComboBox *dbcbFechada;
    TDBEdit *dbeUsuario;
    TDBEdit *dbeObservacao;
    TDBEdit *dbeVencimento;

protected:
    void showEvent(QShowEvent *event) override;
};
