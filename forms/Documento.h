#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

class QFormLayout;
class QLineEdit;
class TDBComboBox;
class TDBEdit;

// The base of the windows over a distributor's document header — delivery
// notes and return calls: code (drawn by the program), the distributor's
// code, issue and change dates, open or closed, the user, an observation.
// It builds the three statements, the search criteria (code and
// distributor-code ranges, issue and change dates), the permission keys of
// the frame's actions, the form and the list.
class TfDocumento : public TfCadastro
{
    Q_OBJECT

public:
    struct Definicao {
        QString nome;    // object name of the window ("fNota")
        QString titulo;  // caption and saved-search window ("Nota")
        QString tabela;  // "NOTA"
        QString colunas; // extra columns after the common ones, each followed by ", " (may be empty)
        QString dicaCodigof;
    };

    TfDocumento(TdmA &dm, RecordSet &rs, const Definicao &d, QWidget *parent = nullptr);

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

protected:
    void showEvent(QShowEvent *event) override;
    // A data-aware edit of the form for a field, after the common ones.
    TDBEdit *adicionarCampo(const char *nome, const QString &rotulo);

private:
    QFormLayout *m_formulario;
};
