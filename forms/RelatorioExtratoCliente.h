#pragma once

#include "forms/Dialogo.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class SeletorCodigo;
struct Periodo;

// "Relatório Extrato Cliente": one customer's account movements over a
// period with the running balance — on pages (preview, printer, a PDF sent
// to the customer) or on the roll printer.
class TfRelatorioExtratoCliente : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfRelatorioExtratoCliente(TdmA &dm, QWidget *parent = nullptr);
    ~TfRelatorioExtratoCliente() override;

    // The customer by code or name, with the F3 picker.
    SeletorCodigo *cliente;
    QLineEdit *eClienteCodigo;
    QLineEdit *eClienteNome;
    QCheckBox *cbInicio;
    QDateEdit *dtpInicio;
    QCheckBox *cbFim;
    QDateEdit *dtpFim;
    std::unique_ptr<Periodo> periodo;
    QCheckBox *cbTituloCapa;
    QCheckBox *cbMensagem;
    QCheckBox *cbRecibo;
    QCheckBox *cbBobina;
    QCheckBox *cbEmail;

    // Opens on this customer (from the customers window).
    void preencher(int codigo, const QString &nome);

protected:
    void aOKExecute() override;
    void showEvent(QShowEvent *event) override;
};
