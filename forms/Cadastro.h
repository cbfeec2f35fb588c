#pragma once

#include "forms/Base.h"

enum class FormatoExportar;
class QMenu;
class QPushButton;
class QTabWidget;
class TMDBGrid;
class QWidget;
class RecordSet;
class RecordSetModel;

// The base of the registration windows: one record set of the data module
// edited on three tabs ("&Pesquisa", "&Formulário", "&Lista"), a navigator,
// "&Aplicar"/"Cancela&r" of the cached changes, and the shared actions
// Clonar, Importar, Exportar, Deletar Todos and Relatório.
class TfCadastro : public TfBase
{
    Q_OBJECT

public:
    TfCadastro(TdmA &dm, const QString &nome, RecordSet &rs, QWidget *parent = nullptr);

    RecordSet &registros() const { return m_rs; }

    // When 1 or more before the window is shown, only the row with that CODIGO.
    int Codigo = 0;
    QString SelectNenhum;
    QString SelectPesquisa;
    QString SelectTodos;

    QTabWidget *pcCadastro;
    QWidget *tsPesquisa;
    QWidget *tsFormulario;
    QWidget *tsLista;
    QWidget *pBotoes;
    TMDBGrid *dbgLista;
    RecordSetModel *modelo;

    QAction *aPesquisar;
    QAction *aAplicar;
    QAction *aCancelar;
    QAction *aClonar;
    QAction *aImportar;
    QAction *aExportar;
    QAction *aDeletarTodos;
    QAction *aRelatorio;
    QMenu *pmCadastro;

    // Navigator.
    QPushButton *bPrimeiro;
    QPushButton *bAnterior;
    QPushButton *bProximo;
    QPushButton *bUltimo;
    QPushButton *bInserir;
    QPushButton *bExcluir;
    QPushButton *bGravar;
    QPushButton *bCancelarEdicao;
    QPushButton *bAtualizar;
    QPushButton *bAplicar;
    QPushButton *bCancelarAlteracoes;

    // The frame's part of a search: false when the user cancelled at "Aplicar?".
    bool aPesquisarExecute();
    // Posts, sends every cached change; false when the server refused any.
    bool aAplicarExecute();
    void aCancelarExecute();
    void aClonarExecute();
    void aDeletarTodosExecute();
    // Export and import to and from a file (the dialogs ask for it).
    void exportarPara(const QString &arquivo);
    void exportarPara(const QString &arquivo, FormatoExportar formato);
    void importarDe(const QString &arquivo);

    // Replaces the import preview window (tests); returns true for OK.
    std::function<bool(RecordSet &importar)> previaImportacao;

    // Runs an action's work, showing a refusal in the standard error box.
    bool executar(const std::function<void()> &trabalho);

protected:
    void showEvent(QShowEvent *event) override;
    bool podeFechar() override;

private:
    void atualizarAcoes();
    int perguntarAplicar(); // Prompt::Sim / Nao / Cancelar, or Ok when nothing is pending
    // Asks "Aplicar?" when something is pending and does what the user
    // answered; false when the user cancelled (or the save was refused).
    bool resolverPendentes();

    RecordSet &m_rs;
};
