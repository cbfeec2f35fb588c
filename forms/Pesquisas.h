#pragma once

#include "forms/Cadastro.h"

#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class TDBComboBox;
class TDBEdit;
class TPainelPesquisa;

// The windows that keep saved searches, by the key they ask them with.
QStringList JanelasPesquisa();

// The registration window of the saved searches (PESQUISA).
class TfPesquisa : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfPesquisa(TdmA &dm, QWidget *parent = nullptr);

    // Shows the saved search with this ID when the window opens (0: none).
    void mostrarPesquisa(int id);

    TPainelPesquisa *painel;
    QComboBox *cbJanela;
    TDBEdit *dbeCodigo;
    TDBEdit *dbeNome;
    TDBComboBox *dbcbJanela;
    QPlainTextEdit *dbmSQL;
    QAction *aContar;
    QAction *aPesquisa;

protected:
    bool podeFechar() override;

private:
    void carregarSQL();
    void guardarSQL();
    bool m_carregando = false;
};
