#pragma once

#include "forms/Dialogo.h"

#include <QList>

class QListWidget;
class QPushButton;
class RecordSet;

// "Relatório...": the listing report of the rows a window holds (a
// registration window's list, the import preview). The user checks the
// columns to print and puts them in order; OK prints them (preview).
// The window takes the caption of the window it was opened from, which is
// also the report's title.
class TfRelatorio : public TfDialogo
{
    Q_OBJECT

public:
    TfRelatorio(TdmA &dm, RecordSet &registros, const QString &legenda, QWidget *parent = nullptr);

    // The rows to print: the caller's own record set.
    RecordSet &cdsRelatorio;

    // One item per field the user sees in the grids (the hidden keys are not
    // offered), captioned with its label and carrying the field's position;
    // the order of the items is the order of the columns on paper.
    QListWidget *clbCampo;
    QAction *aMoverCima;
    QAction *aMoverBaixo;
    QPushButton *bMoverCima;
    QPushButton *bMoverBaixo;

    // The selected item one place up or down; it stays selected.
    void aMoverCimaExecute();
    void aMoverBaixoExecute();

    // The field positions of the checked items, in list order.
    QList<int> camposMarcados() const;

protected:
    void aOKExecute() override;

private:
    void mover(int passo);
};

// "Relatório..." of the import preview prints the rows about to be imported.
void InstalarRelatorioImportacao(TdmA &dm);
