#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

#include <QStringList>
#include <QVector>

#include <functional>

class QLineEdit;
class TDBEdit;

// The movements window: the shop's log of sales, sales on account, payments
// and any other credit or debit of a history kind, searched by a wide set of
// criteria. Movements are inserted and deleted by hand, never changed: a
// wrong one is deleted and entered again. The seller of a new movement is
// the logged-in user; only SYSDBA may enter one for another seller.
class TfMovimento : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfMovimento(TdmA &dm, QWidget *parent = nullptr);

    // The catalogues the pickers open; also the order in which "Colar" tests
    // the search edits.
    enum Catalogo { Produto, Edicao, Vendedor, Cliente, Historico, Fornecedor, Editora, Autor, Assunto, Grupo };

    // Opens a catalogue's window modally and copies the row it left current
    // into the movement being inserted or into the focused search edit.
    void escolher(Catalogo c);
    // The same from the rows the catalogue windows left current.
    void colar();


    TPainelPesquisa *painel;
    QAction *aCliente;
    QAction *aVendedor;
    QAction *aFornecedor;
    QAction *aProduto;
    QAction *aEdicao;
    QAction *aAutor;
    QAction *aPesquisa;
    QAction *aAssunto;
    QAction *aEditora;
    QAction *aGrupo;
    QAction *aHistorico;
    QAction *aContar;
    QAction *aRelatorioTotalMovimento;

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
    QLineEdit *eVendedorDe;
    QLineEdit *eVendedorAte;
    QLineEdit *eClienteDe;
    QLineEdit *eClienteAte;
    QLineEdit *eHistoricoDe;
    QLineEdit *eHistoricoAte;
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
    TPainelPesquisa::Datas data;
    TPainelPesquisa::Horas hora;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's parts, in order.
    void criarPesquisa();
    void criarAcoes();
    void criarFormulario();
    void criarLista();

    QVector<Seletor> m_seletores;
    bool m_sysdba;
};
