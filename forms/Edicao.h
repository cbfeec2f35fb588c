#pragma once

#include "forms/Cadastro.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class TDBComboBox;
class TDBEdit;
class TPainelPesquisa;

// The font colour of a list row by how much of the delivery was sold.
QColor CorVenda(int remessa, int venda);

// The editions window: one issue of a product, its stock counters and values.
class TfEdicao : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfEdicao(TdmA &dm, QWidget *parent = nullptr);

    TPainelPesquisa *painel;
    QAction *aContar;
    QAction *aPesquisa;
    QAction *aPintarVenda;
    QAction *aInserirEdicaoCE;
    QAction *aInserirEdicaoCETodos;
    QAction *aRelatorioExtratoEdicao;

    // Search criteria.
    QLineEdit *eProdutoCodigoDe;
    QLineEdit *eProdutoCodigoAte;
    QLineEdit *eProdutoCodigofDe;
    QLineEdit *eProdutoCodigofAte;
    QLineEdit *eProdutoNome;
    QLineEdit *eEdicaoCodigoDe;
    QLineEdit *eEdicaoCodigoAte;
    QLineEdit *eEdicaoCodigofDe;
    QLineEdit *eEdicaoCodigofAte;
    QLineEdit *eEdicaoTituloCapa;
    QLineEdit *eFornecedorDe;
    QLineEdit *eFornecedorAte;
    QLineEdit *eEditoraDe;
    QLineEdit *eEditoraAte;
    QLineEdit *eAutorDe;
    QLineEdit *eAutorAte;
    QLineEdit *eAssuntoDe;
    QLineEdit *eAssuntoAte;
    QLineEdit *eGrupoDe;
    QLineEdit *eGrupoAte;
    QLineEdit *eNotaDe;
    QLineEdit *eNotaAte;
    QLineEdit *eCEDe;
    QLineEdit *eCEAte;
    QCheckBox *cbLancamentoDe;
    QCheckBox *cbLancamentoAte;
    QCheckBox *cbRecolhimentoDe;
    QCheckBox *cbRecolhimentoAte;
    QDateEdit *dtpLancamentoDe;
    QDateEdit *dtpLancamentoAte;
    QDateEdit *dtpRecolhimentoDe;
    QDateEdit *dtpRecolhimentoAte;
    QComboBox *cbEstoque;

    // The statement and parameters of the filter mode.
    QString comandoFiltro() const;
    QVariantMap parametrosFiltro() const;

    // Form controls by field name ("PRECO").
    TDBEdit *edit(const QString &campo) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pesquisar();
    void atualizarPesquisar();
    void limparDatasEstoque();
    void pintarVenda(bool ligado);

    QFormLayout *m_formulario;
    QList<TDBEdit *> m_edits;
};
