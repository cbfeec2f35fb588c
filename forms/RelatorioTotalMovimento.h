#pragma once

#include "forms/Dialogo.h"

#include <QList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class SeletorCodigo;
struct Periodo;

// "Relatório Total Movimento": the account movements of a period,
// optionally of one seller, summed per group of the chosen dimension, on
// pages or on the roll printer.
class TfRelatorioTotalMovimento : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfRelatorioTotalMovimento(TdmA &dm, QWidget *parent = nullptr);
    ~TfRelatorioTotalMovimento() override;

    // The seller by code or name, with the F4 picker.
    SeletorCodigo *vendedor;
    QLineEdit *eVendedorCodigo;
    QLineEdit *eVendedorNome;
    std::unique_ptr<Periodo> periodo;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    // "&Agrupar": one button per dimension, in the dialog's order.
    QButtonGroup *rgAgrupar;
    QList<QRadioButton *> agrupar;
    QCheckBox *cbBobina;

protected:
    void aOKExecute() override;
    void showEvent(QShowEvent *event) override;
};
