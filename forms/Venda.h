#pragma once

#include "forms/Base.h"

#include "data/Venda.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class TMDBGrid;
class TRadioGroup;
class TfCadastro;

// The counter: the seller scans bar codes (or types an edition code, a
// product name or a cover title) into the grid, the window shows copies,
// amount due and change, and "Aplicar" (F2) writes the sale. A scanned code
// and Enter make a line; the grid always waits with a new line for the next
// code. Esc clears the sale. With no lines, a customer and an amount paid,
// "Aplicar" takes a payment into the customer's account.
class TfVenda : public TfBase
{
    Q_OBJECT

public:
    explicit TfVenda(TdmA &dm, QWidget *parent = nullptr);
    ~TfVenda() override;

    Venda &venda() { return *m_venda; }

    // Pickers that open windows (the customers' comes from the window
    // factory): replaced by tests.
    std::function<void(TfCadastro &)> mostrarModal;
    // The receipts (page and roll printer), set where the windows are built.
    // Without it "Recibo" and "Recibo Bobina" stay disabled; with it "Recibo
    // Bobina" follows the sale, and "Recibo" only once `reciboEmFolha()` says
    // the hook also prints the page receipt.
    // The hook prints the receipt of the sale it is given: the one on screen,
    // or the last one written ("Reimprimir último recibo").
    static std::function<void(TfVenda &, const Venda &, bool bobina)> &imprimirRecibo();
    static bool &reciboEmFolha();

    QLineEdit *eClienteCodigo;
    QLineEdit *eClienteNome;
    QLabel *lCredito; // the chosen customer's limit and balance
    TRadioGroup *rgHistorico;
    TMDBGrid *dbgVenda;
    QLabel *iCapa;
    QSplitter *spCapa;
    QLineEdit *eTotal;
    QPushButton *bAplicar;
    QPushButton *bCancelar;
    QStatusBar *sbVenda;
    QLabel *pQtde;
    QLabel *pConta;
    QLabel *pTroco;
    QLabel *pMensagem;

    QAction *aAplicar;
    QAction *aCancelar;
    QAction *aTotal;
    QAction *aListaFoco;
    QAction *aCliente;
    QAction *aEdicao;
    QAction *aRecibo;
    QAction *aReciboBobina;
    QAction *aReimprimir;
    QAction *aReimprimirBobina;
    QAction *aEstoque;
    QAction *aPintarVenda;
    QAction *aCapa;

    void aAplicarExecute();
    void aCancelarExecute();
    void escolherCliente();
    void escolherEdicao();
    // The grid on the bar-code column of the line waiting for the next code.
    void focarLeitura();

protected:
    void showEvent(QShowEvent *event) override;
    // A sale with lines is not dropped without a question; asked ahead when
    // the program closes (the answer kept for the close that follows).
    bool podeFechar() override;

public:
    bool perguntarFechar() override;
    void esquecerRespostas() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, in order.
    void criarAcoes();
    void criarCliente();
    void criarCapaEGrade();
    void criarPagamento();
    void criarBarraStatus();
    void criarMenu();
    void ligarComportamento();
    void aposMudarLinhas();
    void mostrarCliente();
    // The focus back in the grid for the next scan, once the current key
    // event is over.
    void voltarAoLeitor();
    // True when there is nothing to lose or the user agrees to drop the sale.
    bool confirmarDescarte(const QString &pergunta);
    void lerTotal();
    void calcularTroco();
    void mensagem(const QString &texto);
    void atualizarAcoes();
    void pintarVenda(bool ligado);
    void mostrarCapa(bool ligado);
    void atualizarCapa();
    bool executar(const std::function<void()> &trabalho);

    std::unique_ptr<Venda> m_venda;
    QString m_capa;
    bool m_descarteAceito = false; // see perguntarFechar
};
