#pragma once

#include "forms/Base.h"

class QPushButton;
class QVBoxLayout;

// The base of the modal dialogs: the dialog's own controls above "OK" and
// "Cancelar". OK runs aOKExecute; while the data module's
// RetornarJanelaAnterior is on, the dialog stays open after its work.
class TfDialogo : public TfBase
{
    Q_OBJECT

public:
    TfDialogo(TdmA &dm, const QString &nome, QWidget *parent = nullptr);

    QVBoxLayout *corpo() const { return m_corpo; }
    QAction *aOK;
    QPushButton *bOK;
    QPushButton *bCancelar;

protected:
    // The dialog's work; a failure shown through the prompt keeps it open.
    virtual void aOKExecute();
    // Whether the dialog stays open after its work: while the data module's
    // RetornarJanelaAnterior is on, unless the dialog always closes.
    virtual bool permanecerAberto() const;

private:
    void ok();
    QVBoxLayout *m_corpo;
};
