#pragma once

#include "forms/Itens.h"


class QLineEdit;
class TDBComboBox;

// The delivery window: one line per edition received, each saved with its
// note, product and edition as soon as it is posted. Built for the scanner:
// a bar code read into "Leitor" (the scanner ends it with Enter) begins a
// line with the product found; the copies and Enter save it and the window
// waits for the next code. The pickers (F5 … F11, Ctrl+E, Ctrl+G) open the
// catalogue windows; "Colar" copies from the rows other windows left
// current. Closing may close the notes of the lines shown.
class TfNotaItem : public TfItens
{
    Q_OBJECT

public:
    explicit TfNotaItem(TdmA &dm, QWidget *parent = nullptr);

    void colar();
    // What the scanner read: a new line with this bar code.
    void lerCodigo(const QString &codigo);

    // A distributor's delivery file: read, checked, shown in the preview and,
    // on OK, entered as lines of this window, the whole file or nothing.
    void importarArquivo(distribuidor::Tipo tipo, const QString &arquivo) override;

    QAction *aNota;
    QLineEdit *eLeitor;
    TDBComboBox *dbcbTipoRecolhimento;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Opens again ready for the scanner while a delivery is being keyed:
    // the focus in the reader box of the form, not in the note code.
    void showEvent(QShowEvent *event) override;

private:
    bool gravarLinhaDoLeitor();

    bool m_linhaDoLeitor = false; // the line being inserted was begun by the scanner
};
