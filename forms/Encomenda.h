#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

#include <QStringList>
#include <QVector>

#include <functional>

class QComboBox;
class QLineEdit;
class TDBComboBox;
class TDBEdit;

// The customer orders: who asked for which product, which seller took the
// order, when, and the four marks that follow it (ordered from the
// supplier, in stock, handed over, to be told by e-mail). The customer,
// seller and product are picked with F3, F4 and F6 or pasted with "Colar";
// "Enviar Email..." tells the customer of every listed order about it.
class TfEncomenda : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfEncomenda(TdmA &dm, QWidget *parent = nullptr);

    // The windows the pickers open, in the order "Colar" tests them.
    enum Catalogo { Vendedor, Cliente, Produto };

    // Opens the catalogue's window modally, on the order's current entry,
    // and copies the row it left current into the order being inserted or
    // into the focused search edit.
    void escolher(Catalogo c);
    // The same from the row another window left current, into the order
    // being edited or inserted, or into the focused search edit.
    void colar();
    // Asks for the subject and the message, sends, and shows the summary.
    void aEnviarEmailExecute();


    TPainelPesquisa *painel;
    QAction *aCliente;
    QAction *aVendedor;
    QAction *aProduto;
    QAction *aContar;
    QAction *aPesquisa;
    QAction *aEnviarEmail;

    // Search criteria.
    QLineEdit *eEncomendaCodigoDe;
    QLineEdit *eEncomendaCodigoAte;
    QLineEdit *eProdutoCodigoDe;
    QLineEdit *eProdutoCodigoAte;
    QLineEdit *eProdutoNome;
    QLineEdit *eClienteCodigoDe;
    QLineEdit *eClienteCodigoAte;
    QLineEdit *eClienteNome;
    QLineEdit *eVendedorCodigoDe;
    QLineEdit *eVendedorCodigoAte;
    QLineEdit *eVendedorNome;
    TPainelPesquisa::Datas cadastro;
    QComboBox *cbPedido;
    QComboBox *cbEstoque;
    QComboBox *cbEntrega;
    QComboBox *cbEmail;

    // Form.
    TDBEdit *dbeCodigo;
    TDBComboBox *dbcbPedido;
    TDBComboBox *dbcbEstoque;
    TDBComboBox *dbcbEntrega;
    TDBComboBox *dbcbEmail;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Seletor {
        QAction *acao;
        std::function<TfCadastro *()> criar;
        RecordSet *origem; // the record set of the catalogue's window
        QString prefixo;   // "CLIENTE": the order's CLIENTE_ID, _CODIGO, _NOME
        QLineEdit *de;
        QLineEdit *ate;
        QLineEdit *nome;
    };
    QStringList camposDe(const Seletor &s) const;
    // The current row of the catalogue into the order: ID, code and name.
    void copiar(const Seletor &s);
    // The focused search edit of the catalogue receives the code or the
    // name of its current row; false when none of them has the focus.
    bool preencherPesquisa(const Seletor &s);

    QVector<Seletor> m_seletores;
};
