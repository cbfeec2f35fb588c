#pragma once

#include "forms/Dialogo.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TfCadastro;

// "Relatório Chamada Encalhe..." (Shift+F12) of a window that lists return
// calls or their lines: enabled while the list has rows (as the frame's
// list actions), it opens the report on the current row's call, read from
// its fields `codigo` and `codigof`.
QAction *NovaAcaoRelatorioCE(TfCadastro &janela, const QString &codigo, const QString &codigof);

// "Relatório Chamada Encalhe": the items of one return call as the
// newsstand hands the unsold copies back — on pages (preview, printer, PDF
// sent to the supplier) or on the roll printer.
class TfRelatorioCE : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfRelatorioCE(TdmA &dm, QWidget *parent = nullptr);

    // The return-call window the F12 picker opens (tests replace how it is shown).
    std::function<void(TfCadastro &)> mostrarModal;

    QLineEdit *eCECodigo;
    QLineEdit *eCECodigof;
    QAction *aCE;
    QCheckBox *cbEspaco;
    QCheckBox *cbPrecoLiquido;
    QRadioButton *rbPrecoLiquidoDecimal2;
    QRadioButton *rbPrecoLiquidoDecimal4;
    QCheckBox *cbTotalLiquido;
    QRadioButton *rbTotalLiquidoDecimal2;
    QRadioButton *rbTotalLiquidoDecimal4;
    QCheckBox *cbMensagem;
    QCheckBox *cbRecibo;
    QCheckBox *cbBobina;
    QGroupBox *gbListarSegundaLinha;
    QCheckBox *cbLancamento;
    QCheckBox *cbTituloCapa;
    QCheckBox *cbEmail;

    // Opens on this call (from the windows of return calls and their lines).
    void preencher(int codigo, const QString &codigof);

    // Looks the call up by the edit just left; "Não encontrou" keeps the focus there.
    void sairCodigo(bool codigof);

protected:
    void aOKExecute() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizar();
};
