#pragma once

#include "data/Permissoes.h"
#include "forms/Base.h"

#include <QVector>

#include <functional>
#include <optional>

class QComboBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfUsuario;

// "Permissão": the users of the server and, for the user chosen, the tree of
// what he may do, program functions and rights on every table. Changes stay
// in the window until "Aplicar" writes them all at once, flags and server
// privileges together; "Cancelar" forgets them.
class TfPermissao : public TfBase
{
    Q_OBJECT

public:
    explicit TfPermissao(TdmA &dm, QWidget *parent = nullptr);

    QTreeWidget *tvPermissao;
    QComboBox *cbUsuario;
    QPushButton *bAplicar;
    QPushButton *bCancelar;
    QMenu *pmPermissao;
    QAction *aAplicar;
    QAction *aCancelar;
    QAction *aUsuarioInserir;
    QAction *aUsuarioAlterarSenha;
    QAction *aUsuarioDeletar;
    QAction *aUsuarioSincronizar;
    QMenu *mPermissao;
    QAction *aPermissaoInserir;
    QAction *aPermissaoDeletar;
    QAction *aClonar;

    // Shows the user dialog; true when it closed with OK. Tests answer it.
    std::function<bool(TfUsuario &)> mostrarUsuario;

    const permissao::Arvore &arvore() const { return m_arvore; }
    // The tree item of a node, and the node at a path of texts.
    QTreeWidgetItem *item(int no) const { return m_itens.value(no); }
    QTreeWidgetItem *item(const QStringList &caminho) const;
    QString usuario() const;
    bool alterado() const { return m_alterado; }

    void aAplicarExecute();
    void aCancelarExecute();
    void aUsuarioInserirExecute();
    void aUsuarioAlterarSenhaExecute();
    void aUsuarioDeletarExecute();
    void aUsuarioSincronizarExecute();
    void aPermissaoInserirExecute();
    void aPermissaoDeletarExecute();
    void aPacoteExecute(const QStringList &pacote);
    void aClonarExecute();

    bool perguntarFechar() override;
    void esquecerRespostas() override;

protected:
    bool podeFechar() override;

private:
    void construirArvore();
    void preencherUsuarios(const QString &selecionar);
    void usuarioEscolhido();
    void carregar();
    bool aplicar();
    // Asks "Aplicar?" when there are unapplied changes: false when cancelled.
    bool resolverPendentes();
    // "Aplicar?" asked (Prompt::Ok: nothing to ask), then what was answered done.
    int perguntarAplicar();
    bool resolver(int resposta);
    std::optional<int> m_respostaAplicar; // kept by perguntarFechar
    void mostrarMarcas();
    void expandirRaizes();
    void itemAlterado(QTreeWidgetItem *item);
    void setAlterado(bool alterado);
    void atualizarAcoes();
    void executar(const std::function<void()> &trabalho);

    permissao::Arvore m_arvore;
    permissao::Permissoes m_permissoes;
    QVector<QTreeWidgetItem *> m_itens;
    QString m_usuario; // the user the tree shows
    bool m_alterado = false;
    bool m_preenchendo = false;
};
