#pragma once

#include "forms/Cadastro.h"
#include "widgets/Cores.h"

#include <QColor>

class QFormLayout;
class TDBComboBox;
class TDBEdit;
class TPainelPesquisa;

// A registration window of a code-and-name table: the frame, the search
// panel with code range and name, and a form with "&Código" and "&Nome".
class TfCatalogo : public TfCadastro
{
    Q_OBJECT

public:
    struct Definicao {
        const char *nome; // component name, "fAssunto"
        QString titulo;   // caption and key of the saved searches
        RecordSet *registros;
        QString tabela;
        QString colunas; // "ID, CODIGO, NOME "
    };

    TfCatalogo(TdmA &dm, const Definicao &d, QWidget *parent = nullptr);

    TPainelPesquisa *painel;
    TDBEdit *dbeCodigo;
    TDBEdit *dbeNome;
    QAction *aContar;
    QAction *aPesquisa;

protected:
    QFormLayout *formulario;
};

class TfAssunto : public TfCatalogo
{
    Q_OBJECT
public:
    explicit TfAssunto(TdmA &dm, QWidget *parent = nullptr);
};

class TfAutor : public TfCatalogo
{
    Q_OBJECT
public:
    explicit TfAutor(TdmA &dm, QWidget *parent = nullptr);
};

class TfEditora : public TfCatalogo
{
    Q_OBJECT
public:
    explicit TfEditora(TdmA &dm, QWidget *parent = nullptr);
};

class TfGrupo : public TfCatalogo
{
    Q_OBJECT
public:
    explicit TfGrupo(TdmA &dm, QWidget *parent = nullptr);
};

class TfHistorico : public TfCatalogo
{
    Q_OBJECT
public:
    explicit TfHistorico(TdmA &dm, QWidget *parent = nullptr);
    TDBComboBox *dbcbCreditoDebito;
};
