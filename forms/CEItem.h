#pragma once

#include "forms/Itens.h"

class QLabel;
class QLineEdit;
class TDBComboBox;

// The return-call lines window: where the newsstand works a distributor's
// return call. The unsold copies are counted by scanning their bar codes into
// "Encalhe" (a quantity typed first counts that many); the four bulk actions
// settle every line shown at once, each asking first and saving all or
// nothing; the rows are coloured by how much was sold; "Exportar..." also
// writes the settlement file the distributor takes. Shift held while a
// returned quantity is confirmed accepts returns on a partial recall.
// Closing may close the calls of the lines shown.
class TfCEItem : public TfItens
{
    Q_OBJECT

public:
    explicit TfCEItem(TdmA &dm, QWidget *parent = nullptr);

    void colar();
    // What was read into "Encalhe": a bar code counts returned copies of its
    // line; an edition code or the start of a product name finds its line.
    // `shift`: the user accepts returns on a partial recall.
    void lerEncalhe(const QString &texto, bool shift = false);
    // Runs a bulk action over the lines shown, after the question.
    void executarAcao(int acao);
    // The settlement file of the lines shown.
    void exportarBaixada(const QString &arquivo);
    // A distributor's return-call file: read, matched with the editions,
    // shown in the preview and, on OK, entered into a new return call.
    void importarArquivo(distribuidor::Tipo tipo, const QString &arquivo) override;

    QAction *aCE;
    QAction *aZerarEncalhe;
    QAction *aZerarVenda;
    QAction *aZerarEncalheVenda;
    QAction *aAtualizarEncalheVenda;
    QAction *aPintarVenda;
    QAction *aRelatorioCE;

    QLineEdit *eCodigoBarras;
    // What the last code read did, beside the box the clerk looks at: an
    // unknown code in red.
    QLabel *lLeitura;
    QLineEdit *eQuantidade;
    TDBComboBox *dbcbTipoRecolhimento;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pintarVenda(bool ligado);
};
