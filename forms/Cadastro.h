#pragma once

#include "forms/Base.h"

#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QTabWidget>

#include <functional>
#include <optional>

enum class FormatoExportar;
class QKeySequence;
class QLineEdit;
class QMenu;
class QPushButton;
class TDBEdit;
class TMDBGrid;
class TfRelatorio;
class QWidget;
class RecordSet;
class RecordSetModel;

// The tabs of a registration window. A page whose contents may be taller
// than a small screen (the criteria, the form) sits in a scroll area; the
// window's code keeps naming the contents (tsFormulario), and these calls
// find the page that holds them.
class TPaginas : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPaginas(QWidget *parent = nullptr) : QTabWidget(parent) {}

    // Adds `conteudo` as a page, in a scroll area when `rolar`.
    int adicionar(QWidget *conteudo, const QString &titulo, bool rolar);

    void setCurrentWidget(QWidget *conteudo);
    QWidget *currentWidget() const;
    QWidget *widget(int index) const;
    int indexOf(const QWidget *conteudo) const;
};

// Puts a record set of the data module back as it was once a picker is done
// with it. The window of that table shares the set, and a picker opens it on
// rows of its own (one code, a product's editions): made before the picker
// is shown, this remembers the statement, its parameters, the order and the
// current row, and when it goes (after the caller has read the chosen row)
// the set is opened on them again at that row, or closed when it was closed,
// unless the picker left changes to save. escolha() is the row the picker
// left current.
class TRegistrosDeVolta
{
public:
    explicit TRegistrosDeVolta(RecordSet &rs);
    ~TRegistrosDeVolta();
    TRegistrosDeVolta(const TRegistrosDeVolta &) = delete;
    TRegistrosDeVolta &operator=(const TRegistrosDeVolta &) = delete;

    // The ID and CODIGO of the row the picker left current; none when it
    // left no row with a code, or was closed with Esc.
    struct Escolha {
        int id = 0;
        int codigo = 0;
    };
    std::optional<Escolha> escolha() const;
    // The picker was closed with Esc: the user chose nothing on purpose.
    bool desistiu() const;

private:
    RecordSet &m_rs;
    bool m_ativo;
    bool m_vazio; // opened only for its fields: opened so again
    QString m_sql;
    QVariantMap m_params;
    QString m_ordem;
    QVariant m_id;
};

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
    // The three statements below from the record set's declared statement
    // (data/Consultas): every row, no row, the row of one code.
    void usarConsulta(const QString &registro);
    // Otherwise, when set before the window is shown, the rows of this
    // statement (a picker listing what its caller chose, such as a product's
    // editions), unless the record set has changes to save.
    QString SelectInicial;
    QVariantMap ParametrosIniciais;
    QString SelectNenhum;
    QString SelectPesquisa;
    QString SelectTodos;

    TPaginas *pcCadastro;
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
    // After a search opened the record set: the list, or, when nothing was
    // found, a message and the criteria left in sight to be changed.
    void mostrarResultadoPesquisa();
    // A new row: the focus goes to the first field the user types (the first
    // editable column of the list, or the first edit of the form).
    void focarPrimeiroCampo();
    void aClonarExecute();
    void aDeletarTodosExecute();
    // Export and import to and from a file (the dialogs ask for it).
    void exportarPara(const QString &arquivo);
    void exportarPara(const QString &arquivo, FormatoExportar formato);
    void importarDe(const QString &arquivo);
    // "Importar...": the open dialog, then importarDe; windows that import
    // files of their own replace it.
    virtual void aImportarExecute();

    // Formats a window adds to "Exportar..." after the frame's four: the
    // filter shown, its extension and the writer of the file.
    struct FormatoExtra {
        QString filtro;
        QString sufixo;
        std::function<void(const QString &arquivo)> gravar;
    };
    QVector<FormatoExtra> formatosExtras;

    // Replaces the import preview window (tests); returns true for OK.
    std::function<bool(RecordSet &importar)> previaImportacao;

    // Runs an action's work, showing a refusal in the standard error box.
    bool executar(const std::function<void()> &trabalho);

    // The form's data-aware edit of a field ("PRECO"), or null.
    TDBEdit *edit(const QString &campo) const;
    // The focus is on the form's edit of one of these fields, or on the list
    // with the current column showing one of them (where a picker's choice
    // or "Colar" goes into the row).
    bool focoNoRegistro(const QStringList &campos) const;

    // Shows a picker's window modally (tests replace it).
    std::function<void(TfCadastro &)> mostrarModal = [](TfCadastro &w) { w.exec(); };

    // "Relatório...": the listing report of this window's rows, with its
    // caption, shown modally through `mostrarRelatorio` (tests replace it).
    void aRelatorioExecute();
    std::function<void(TfRelatorio &)> mostrarRelatorio;

    // A picker: the catalogue window a key opens to choose a row, and where
    // the row chosen goes — into this window's row (its fields of that kind,
    // through `copiar`) or into the focused search edit (the code, the
    // distributor's code, or a text column).
    struct Seletor {
        QAction *acao = nullptr;
        std::function<TfCadastro *()> criar;
        RecordSet *origem = nullptr;       // the record set of the catalogue's window
        const char *campoCodigo = nullptr; // the row's code the window opens on
        QStringList campos;                // the row's fields of this kind; none: criteria only
        std::function<bool(RecordSet &linha, const RecordSet &origem)> copiar = {};
        QList<QLineEdit *> codigos = {};  // search edits taking the code
        QList<QLineEdit *> codigosf = {}; // search edits taking the distributor's code
        QLineEdit *texto = nullptr;       // search edit taking a text column
        const char *colunaTexto = nullptr;
    };
    // Opens the picker's window on the row's code; afterwards the chosen row
    // goes where the focus is (preencherRegistro, else preencherPesquisa).
    void escolher(const Seletor &s);
    // With the focus on one of the row's fields of the picker's kind, the
    // row being inserted takes the chosen row (a stored row is never
    // changed this way); false when the focus is on none of them.
    bool preencherRegistro(const Seletor &s);
    // The focused search edit of the picker's kind takes the chosen row's
    // code, distributor code or text; false when none has the focus.
    bool preencherPesquisa(const Seletor &s);

    // An action that opens a catalogue's window to pick a row: its caption
    // is the key, its hint the window (its permission key is that of the
    // main-window entry of the same name).
    QAction *novoSeletor(const char *nome, const QString &tecla, const QString &dica, const QKeySequence &atalho);

    bool perguntarFechar() override;
    void esquecerRespostas() override;

    // A picker closed with Esc: the caller takes no row.
    bool semEscolha() const { return m_semEscolha; }

protected:
    void showEvent(QShowEvent *event) override;
    // Esc, from any tab: a row being edited is given up first; with nothing
    // being edited the window closes (through "Aplicar?" when changes are
    // cached), and a picker closes without choosing.
    void keyPressEvent(QKeyEvent *event) override;
    // A tab's key (Alt+L "&Lista") wins over a field's of the same letter
    // ("&Lançamento"), which Qt would otherwise take in turns with it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool podeFechar() override;
    // Back in front of the user: the rows in sight are read again, for their
    // counters (stock, sales, balances) to show what other windows and
    // workstations wrote meanwhile.
    void changeEvent(QEvent *event) override;
    void relerVisiveis();

private:
    void atualizarAcoes();
    int perguntarAplicar(); // Prompt::Sim / Nao / Cancelar, or Ok when nothing is pending
    // Asks "Aplicar?" when something is pending and does what the user
    // answered; false when the user cancelled (or the save was refused).
    bool resolverPendentes();
    // Does what the user answered to "Aplicar?".
    bool resolver(int resposta);

    RecordSet &m_rs;
    std::optional<int> m_respostaAplicar; // kept by perguntarFechar
    bool m_semEscolha = false;
    bool m_dimensionada = false; // grown to its contents on first show
    void marcarSemEscolha(bool sem);
    // The tab whose mnemonic is `tecla` (Qt::Key_L), or -1.
    int abaDaTecla(int tecla) const;
    void crescerAteCaber();
};
