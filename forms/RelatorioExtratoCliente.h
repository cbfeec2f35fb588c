#pragma once

#include "forms/Dialogo.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TfCadastro;

// "Relatório Extrato Cliente": one customer's account movements over a
// period with the running balance — on pages (preview, printer, a PDF sent
// to the customer) or on the roll printer.
class TfRelatorioExtratoCliente : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfRelatorioExtratoCliente(TdmA &dm, QWidget *parent = nullptr);

    // The customer window the F3 picker opens (tests replace how it is shown).
    std::function<void(TfCadastro &)> mostrarModal;

    QLineEdit *eClienteCodigo;
    QLineEdit *eClienteNome;
    QAction *aCliente;
    QCheckBox *cbInicio;
    QDateEdit *dtpInicio;
    QCheckBox *cbFim;
    QDateEdit *dtpFim;
    QCheckBox *cbTituloCapa;
    QCheckBox *cbMensagem;
    QCheckBox *cbRecibo;
    QCheckBox *cbBobina;
    QCheckBox *cbEmail;

    // Opens on this customer (from the customers window).
    void preencher(int codigo, const QString &nome) { tomarCliente(QString::number(codigo), nome); }

    // Looks the customer up by the edit just left; "Não encontrou" keeps the focus there.
    void sairCliente(bool nome);

protected:
    void aOKExecute() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void tomarCliente(const QString &codigo, const QString &nome);
};
