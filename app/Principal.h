#pragma once

#include "forms/Base.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;
class QToolBar;
class TdmA;

// The main window: a strip at the top-left corner with the menu bar and the
// tool bar from which every other window opens. Closing it ends the program.
//
// The windows plug in by the name of the action that opens them:
//
//     principal.registrarJanela(QStringLiteral("aCliente"),
//         [](TfPrincipal &p) { return new TfCliente(p.dm(), &p); }, false);
//
// A modeless window (modal = false) has a single instance owned by the main
// window: it is created on first use, restored, shown and brought to the
// front; it frees itself when closed and the next use creates it again. A
// modal window is created anew without owner, shown modally and freed when it
// closes. Actions whose work lives elsewhere (printer set-up, the edition
// statement, support) plug in with registrarAcao. An action with nothing
// registered stays in the menu, disabled.
// Help: the page of a help context (the index for 1 and for a context
// without a page of its own) in the program's help window.
void AbrirAjuda(int contexto);

class TfPrincipal : public TfBase
{
    Q_OBJECT

public:
    using Fabrica = std::function<TfBase *(TfPrincipal &)>;
    using Trabalho = std::function<void(TfPrincipal &)>;

    explicit TfPrincipal(TdmA &dm, QWidget *parent = nullptr);
    ~TfPrincipal() override;

    void registrarJanela(const QString &acao, Fabrica criar, bool modal);
    void registrarAcao(const QString &acao, Trabalho trabalho);

    // Opens the window registered for `acao` as described above. Returns the
    // modeless instance, or nullptr for a modal window (after it closed) and
    // for an action without a window.
    TfBase *abrirJanela(const QString &acao);
    // The open instance of a modeless window, if any.
    TfBase *janela(const QString &acao) const;

    // The action of the table by its name ("aCliente"), nullptr if none.
    QAction *acao(const QString &nome) const;
    QMenuBar *mmPrincipal = nullptr;
    QToolBar *tbPrincipal = nullptr;


    // The font chooser of "Fonte..." (tests replace it): true with the
    // chosen font on OK.
    std::function<bool(QFont &fonte, QWidget *pai)> escolherFonte;

    // The web site "Site" opens: the setting "Site", or the product's address.
    static QString enderecoSite();

    void aFonteExecute();
    void aConfigurarImpressaoBobinaExecute();
    void aSobreExecute();
    void aSiteExecute();
    void aAjudaVeltoExecute();

    // The lines of the roll-printer destination prompt.
    static QString rotuloBobina();
    // The roll-printer destination this user set with "Configurar Impressão
    // Bobina..." (the setting "Impressora/Bobina"), as typed; empty when none.
    static QString impressoraBobina();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool podeFechar() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Registro {
        Fabrica criar;
        Trabalho trabalho;
        bool modal = false;
        QPointer<TfBase> instancia;
    };

    void criarAcoes();
    void criarMenus();
    void lerPreferencias();
    void alternar(const QString &nome, bool valor, bool gravar);
    void atualizarDisponiveis();
    bool disponivel(const QString &nome) const;

    QHash<QString, QAction *> m_acoes;
    QHash<QString, Registro> m_registros;
    QStringList m_comJanela; // actions that open windows or run registered work
    bool m_mostrada = false;
};
