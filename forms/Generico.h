#pragma once

#include "forms/Cadastro.h"

class TPainelPesquisa;

// The window "Genérico": runs a saved search of its own — a query whose
// rows are listed, edited and applied, or a statement, block or script
// that changes data and tells how much it did.
class TfGenerico : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfGenerico(TdmA &dm, QWidget *parent = nullptr);

    TPainelPesquisa *painel;
    QAction *aPesquisa;

protected:
    void showEvent(QShowEvent *event) override;
    bool podeFechar() override;

private:
    void pesquisar();
};
