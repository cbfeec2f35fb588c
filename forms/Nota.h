#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

class QLineEdit;
class TDBComboBox;
class TDBEdit;

// The delivery notes window: lists, searches, corrects and closes the notes
// (a note is normally created by the first line keyed for it). Also the F11
// picker of the windows that refer to a note.
class TfNota : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfNota(TdmA &dm, QWidget *parent = nullptr);

    TPainelPesquisa *painel;
    QAction *aContar;
    QAction *aPesquisa;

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
};
