#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <utility>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QDateTimeEdit;
class QGridLayout;
class QLineEdit;
struct CriterioPesquisa;
class QPushButton;
class QRadioButton;
class QTime;
class QTimeEdit;
class QToolButton;
class TfCadastro;

// The "&Pesquisa" tab of a registration window: which rows the window's
// record set holds — rows filtered by the window's criteria ("Filtr&o"),
// every row ("&Todos") or the rows of a saved statement ("Personali&zada").
//
// The window builds the panel on its search tab and declares its criteria
// in order; the code range and the name criteria are declared by the panel
// itself when asked for (comCodigoENome). A criterion applies only when its
// control (a line edit or a drop-down) holds text; it then appends its
// condition to the WHERE text with AdicionarCondicao, adds its join to the
// FROM part, and sets its parameter.
class TPainelPesquisa : public QWidget
{
    Q_OBJECT

public:
    // How a criterion's text becomes its parameter.
    enum class Valor {
        Inteiro, // the number typed
        Texto,   // the text as it is
        Nome,    // "%" + the first 28 characters + "%" (LIKE)
        Data,    // the date of `data`, when the box `controle` is ticked
        Hora,    // the time of `data`, when the box `controle` is ticked
    };

    struct Criterio {
        QWidget *controle = nullptr; // QLineEdit or QComboBox
        QString condicao;            // "CODIGO >= :CODIGO_DE "
        QString parametro;           // "CODIGO_DE"
        Valor valor = Valor::Texto;
        QString juncao;                // appended to the FROM part only when the criterion applies
        QDateTimeEdit *data = nullptr; // Valor::Data, Valor::Hora: the picker of the tick box `controle`
    };

    // A date range: two date pickers, each with a tick box that applies it.
    struct Datas {
        QCheckBox *cbDe;
        QDateEdit *dtpDe;
        QCheckBox *cbAte;
        QDateEdit *dtpAte;
    };

    // A time-of-day range: two time pickers, each with a tick box that applies it.
    struct Horas {
        QCheckBox *cbDe;
        QTimeEdit *dtpDe;
        QCheckBox *cbAte;
        QTimeEdit *dtpAte;
    };

    // `janela` is the window's key in PESQUISA.JANELA (its caption);
    // `tabela` is the table counted by "Conta&r".
    TPainelPesquisa(TfCadastro &janela, const QString &chave, const QString &tabela);

    // Adds "&Código" … "até" and "&Nome" with their three criteria.
    void comCodigoENome();
    // Adds a labelled control to the criteria area (a row of its own).
    void adicionarControle(const QString &rotulo, QWidget *controle);
    // Declares a criterion; its control starts the filter mode when entered
    // and is emptied when a mode is clicked.
    void adicionarCriterio(const Criterio &criterio);
    // Adds a row "rotulo" with a code range: two edits of 10 digits named
    // `nomeDe` and `nomeAte` (leaving "de" copies it into "até"), and their
    // criteria "<coluna> >= :<parametro>_DE " and "<coluna> <= :<parametro>_ATE ",
    // with `juncao` when they apply. Returns the two edits.
    QPair<QLineEdit *, QLineEdit *> adicionarFaixa(const QString &rotulo, const QString &nomeDe, const QString &nomeAte,
                                                   const QString &coluna, const QString &parametro,
                                                   const QString &juncao = QString());
    // Adds a row "rotulo" with an edit of 30 characters named `objeto`, and
    // its criterion `condicao` ("P.NOME LIKE :NOME ") with any part of the
    // text typed. Returns the edit.
    QLineEdit *adicionarNome(const QString &rotulo, const QString &objeto, const QString &condicao, const QString &parametro);
    // Adds the code ranges and names a window declares with its statements
    // (data/Consultas), in order; their edits are found with edit().
    void adicionarCriterios(const QVector<CriterioPesquisa> &criterios);
    // An edit of the panel by its object name ("eProdutoCodigoDe"), or null.
    QLineEdit *edit(const QString &nome) const;
    // Points each of a window's members at the panel's edit of its name.
    void ligar(std::initializer_list<std::pair<QLineEdit **, const char *>> edits) const;

    // The same for the edits several windows declare under the same names:
    // the product's and the edition's codes and names, and the product's
    // catalogues by code range.
    template <class Janela>
    void ligarProdutoEEdicao(Janela &j) const
    {
        ligar({{&j.eProdutoCodigoDe, "eProdutoCodigoDe"}, {&j.eProdutoCodigoAte, "eProdutoCodigoAte"},
               {&j.eProdutoCodigofDe, "eProdutoCodigofDe"}, {&j.eProdutoCodigofAte, "eProdutoCodigofAte"},
               {&j.eProdutoNome, "eProdutoNome"}, {&j.eEdicaoCodigoDe, "eEdicaoCodigoDe"},
               {&j.eEdicaoCodigoAte, "eEdicaoCodigoAte"}, {&j.eEdicaoCodigofDe, "eEdicaoCodigofDe"},
               {&j.eEdicaoCodigofAte, "eEdicaoCodigofAte"}, {&j.eEdicaoTituloCapa, "eEdicaoTituloCapa"}});
    }
    template <class Janela>
    void ligarCatalogos(Janela &j) const
    {
        ligar({{&j.eFornecedorDe, "eFornecedorDe"}, {&j.eFornecedorAte, "eFornecedorAte"},
               {&j.eEditoraDe, "eEditoraDe"}, {&j.eEditoraAte, "eEditoraAte"}, {&j.eAutorDe, "eAutorDe"},
               {&j.eAutorAte, "eAutorAte"}, {&j.eAssuntoDe, "eAssuntoDe"}, {&j.eAssuntoAte, "eAssuntoAte"},
               {&j.eGrupoDe, "eGrupoDe"}, {&j.eGrupoAte, "eGrupoAte"}});
    }
    // Adds a row "rotulo" with a date range whose pickers start at `inicial`
    // unticked (named cb/dtp + `nome` + De/Ate), and its two criteria: the
    // conditions with their parameters, applied when ticked. The time of day
    // plays no part.
    Datas adicionarDatas(const QString &rotulo, const QString &nome, const QDate &inicial, const QString &condicaoDe,
                         const QString &parametroDe, const QString &condicaoAte, const QString &parametroAte);
    // The same for a time-of-day range: pickers of hours, minutes and
    // seconds starting at `inicial`, their parameters the times shown.
    Horas adicionarHoras(const QString &rotulo, const QString &nome, const QTime &inicial, const QString &condicaoDe,
                         const QString &parametroDe, const QString &condicaoAte, const QString &parametroAte);

    // The statement of the filter mode and its parameters, as the search runs it.
    QString comandoFiltro() const;
    QVariantMap parametrosFiltro() const;
    // The statement of a saved search's text: a full SELECT or EXECUTE BLOCK
    // as it is, anything else as a tail of the window's SELECT.
    QString comandoPersonalizado(const QString &sql) const;

    bool podePesquisar() const;
    // The search: the frame's part, then the statement of the mode chosen;
    // the list tab is shown when the record set opened with rows; an empty
    // result is said in a box and the search tab stays.
    void pesquisar();
    void contar();
    // The saved-search editor on the entry chosen; afterwards the list is
    // read again and the search saved last is chosen.
    void editarPesquisas();
    void carregarPersonalizadas(bool sempre);
    int idPersonalizada() const; // 0 when none is chosen

    QRadioButton *rbFiltro;
    QRadioButton *rbTodos;
    QRadioButton *rbPersonalizada;
    QLineEdit *eCodigoDe = nullptr;
    QLineEdit *eCodigoAte = nullptr;
    QLineEdit *eNome = nullptr;
    QComboBox *cbPersonalizada;
    QToolButton *sbtPesquisa;
    QPushButton *bContar;
    QPushButton *bPesquisar;
    QAction *aPesquisa;
    QAction *aContar;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void atualizar();
    void limparCriterios();

    TfCadastro &m_janela;
    QString m_chave;
    QString m_tabela;
    QGridLayout *m_criterios;
    QVector<Criterio> m_lista;
    QVector<QWidget *> m_controles;
    QVector<QWidget *> m_datas; // date and time pickers: entering one starts the filter mode too
};
