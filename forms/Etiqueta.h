#pragma once

#include "forms/Dialogo.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QMenu;

// "Etiqueta": the geometry of the address labels, shown before every label
// run with the saved values and the focus on the first of them. OK closes it
// with the values typed, which hold for this run only, once all of them are
// whole numbers; "Salvar" of its pop-up menu keeps them.
class TfEtiqueta : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfEtiqueta(TdmA &dm, QWidget *parent = nullptr);

    QLineEdit *eMargemEsquerda;
    QLineEdit *eMargemDireita;
    QLineEdit *eMargemSuperior;
    QLineEdit *eMargemInferior;
    QLineEdit *eLargura;
    QLineEdit *eAltura;
    QLineEdit *eEspaco;
    QLineEdit *eFonte;
    QAction *aSalvar;
    QMenu *pmEtiqueta;

    // The eight edits and their texts, in the order of the saved columns.
    QList<QLineEdit *> edits() const;
    QStringList textos() const;

    // Fills the edits with the saved values (on every show).
    void FormShow();
    // Saves the typed values; an empty or non-numeric field is refused with
    // its name, the focus goes to it and nothing is saved.
    void aSalvarExecute();

protected:
    // Refuses an empty or non-numeric field with its name and keeps the
    // dialog open with the focus on it.
    void aOKExecute() override;
    void showEvent(QShowEvent *event) override;
    // From the last measure, Enter and Tab go on to OK (Enter there presses
    // it), so the dialog is finished from the keyboard.
    bool focusNextPrevChild(bool next) override;
    bool permanecerAberto() const override { return false; }

private:
    void focar(QLineEdit *campo);
};
