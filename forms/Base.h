#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QKeySequence;
class QLineEdit;
class TdmA;

// The base of every window: Enter/Down/Up between edits, the digits-only
// filter, the marks the user left (check boxes, radio buttons, date pickers,
// toggle actions, radio groups) remembered per user and window, the user's
// permissions applied when shown, and help on F1.
class TfBase : public QDialog
{
    Q_OBJECT

public:
    // `nome` is the component name ("fAssunto"): the key of the remembered
    // marks. Windows other than dialogs are shown modeless with show().
    TfBase(TdmA &dm, const QString &nome, QWidget *parent = nullptr);

    TdmA &dm() const { return m_dm; }
    // The help context: the window's key in the table of functions (1, the
    // index, for a window it does not list); a caller may change it.
    int helpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }

    // Gives every named action of this window ("a...") the permission key the
    // table of functions has for it (0: not governed). Runs when the window
    // is shown, before the user's permissions are applied.
    void marcarChaves();

    // Numeric criteria edits take only digits.
    static void somenteDigitos(QLineEdit *edit);

    // The marks of this window as stored ("cbTodos;rgOrdem;002;") and back.
    QString marcas() const;
    void aplicarMarcas(const QString &valor);

    // Filled by the main window: permissions applied to every window shown,
    // and the help opened at a context.
    static std::function<void(TfBase &)> &configurarPermissao();
    static std::function<void(int context)> &abrirAjuda();
    // Filled by the main window: its actions whose keys work from every
    // window (F2 "Venda...", F3 "Cliente...", ...). A window's own action
    // with the same key wins inside that window.
    static std::function<QList<QAction *>()> &acoesDoPrograma();

    // Whether an enabled action or shortcut of this window answers `tecla`
    // (with `habilitados` false: one that answers it when enabled).
    bool temAtalho(const QKeySequence &tecla, bool habilitados = true) const;

    QAction *aColar;
    QAction *aCEP;
    QAction *aRota;
    QAction *aInsert;
    QAction *aUpdate;
    QAction *aDelete;

    // Every way a window closes comes here: OK, Cancelar, Esc, the title
    // bar, Alt+F4 and the main window closing. A window that may not close
    // yet (podeFechar) stays open; one that closes keeps its marks.
    void done(int result) override;

    // Asks the user now every question closing this window would ask
    // ("Aplicar?", "Fechar Nota?") without closing it or acting on the
    // answers: they are kept for the next close, which asks nothing again.
    // False when the user chose to stay; then nothing is kept. The main
    // window asks every open window this way before it closes any.
    virtual bool perguntarFechar() { return true; }
    // Drops the answers perguntarFechar kept (the close did not happen).
    virtual void esquecerRespostas() {}

protected:
    // A named action of this window (its key comes from the table of
    // functions, see marcarChaves).
    QAction *novaAcao(const char *nome, const QString &texto);
    // Runs the work of an action; a failure is shown in the standard error
    // box (a silent one was shown already) and the window goes on. True when
    // the work ended normally.
    bool executar(const std::function<void()> &trabalho);
    // The answer of a look-up (postal code, CNPJ): `area`, the whole of it,
    // goes to the clipboard for the user to paste elsewhere; true when the
    // user confirms `pergunta` (box "Alterar" with OK and Cancelar).
    bool confirmarConsulta(const QString &area, const QString &pergunta);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs when the window is about to close; false keeps it open.
    virtual bool podeFechar() { return true; }
    // Windows open centred on the screen; the main window keeps its place.
    bool m_centralizar = true;

private:
    void FormShow();
    void FormClose();

    TdmA &m_dm;
    int m_helpContext = 1;
    bool m_shown = false;
};
