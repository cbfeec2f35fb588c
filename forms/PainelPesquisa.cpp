/*
 * Builds and runs the search panel on a record window's search tab, offering three modes: filter
 * by criteria, show all rows, or run a saved search. Criteria are added through the adicionar
 * functions. Each one pairs a control with an SQL condition, a parameter name, a value kind and an
 * optional join, and stores the pair in m_lista. Any change to a control, or a change of mode,
 * calls atualizar, which enables the window's search action. Giving focus to a control selects its
 * mode. pesquisar then closes the window's record set, sets its command and parameters for the
 * chosen mode, and opens it again.
 */
#include "forms/PainelPesquisa.h"

#include "data/Consultas.h"

#include "forms/Base.h"
#include "forms/Cadastro.h"
#include "forms/Janelas.h"

#include "data/ModuloDados.h"
#include "data/Rotinas.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "base/Ui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Whether a criterion applies is decided by this text: empty means not applied. A combo with no
// choice and an unticked check box both read as empty; a ticked box reads as "S".
QString textoDe(const QWidget *controle)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(controle)) {
        return e->text();
    }
    if (const auto *c = qobject_cast<const QComboBox *>(controle)) {
        return c->currentIndex() >= 0 ? c->currentText() : QString();
    }
    if (const auto *c = qobject_cast<const QCheckBox *>(controle)) {
        return c->isChecked() ? QStringLiteral("S") : QString();
    }
    return QString();
}

// Puts each kind of control back into the state textoDe reads as empty.
void limpar(QWidget *controle)
{
    if (auto *e = qobject_cast<QLineEdit *>(controle)) {
        e->clear();
    } else if (auto *c = qobject_cast<QComboBox *>(controle)) {
        c->setCurrentIndex(-1);
    } else if (auto *c = qobject_cast<QCheckBox *>(controle)) {
        c->setChecked(false);
    }
}

} // namespace

// The panel installs a layout on the window's search tab, so that tab must not already have one.
// The stretch below the panel keeps it at the top of the tab.
TPainelPesquisa::TPainelPesquisa(TfCadastro &janela, const QString &chave, const QString &tabela)
    : QWidget(janela.tsPesquisa)
    , m_janela(janela)
    , m_chave(chave)
    , m_tabela(tabela)
{
    setObjectName(QStringLiteral("pPesquisa"));
    auto *externo = new QVBoxLayout(janela.tsPesquisa);
    externo->addWidget(this);
    externo->addStretch();

    auto *grade = new QGridLayout(this);
    rbFiltro = new QRadioButton(QStringLiteral("Filtr&o"), this);
    rbFiltro->setObjectName(QStringLiteral("rbFiltro"));
    // The panel starts in filter mode; with no criteria filled in, searching stays disabled.
    rbFiltro->setChecked(true);
    rbTodos = new QRadioButton(QStringLiteral("&Todos"), this);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbPersonalizada = new QRadioButton(QStringLiteral("Personali&zada"), this);
    rbPersonalizada->setObjectName(QStringLiteral("rbPersonalizada"));

    // "Todos", the saved searches and the buttons on top, the criteria
    // below them: a window with many criteria (the editions) scrolls only
    // its criteria, and the buttons stay in sight on a small screen.
    m_criterios = new QGridLayout;
    grade->addWidget(rbTodos, 0, 0);
    grade->addWidget(rbPersonalizada, 1, 0);
    grade->addWidget(rbFiltro, 2, 0, Qt::AlignTop);
    grade->addLayout(m_criterios, 2, 1);

    auto *linhaPersonalizada = new QHBoxLayout;
    cbPersonalizada = new QComboBox(this);
    cbPersonalizada->setObjectName(QStringLiteral("cbPersonalizada"));
    cbPersonalizada->setMaxVisibleItems(20);
    cbPersonalizada->setMinimumWidth(240);
    sbtPesquisa = new QToolButton(this);
    sbtPesquisa->setObjectName(QStringLiteral("sbtPesquisa"));
    sbtPesquisa->setAutoRaise(true);
    linhaPersonalizada->addWidget(cbPersonalizada);
    linhaPersonalizada->addWidget(sbtPesquisa);
    linhaPersonalizada->addStretch();
    grade->addLayout(linhaPersonalizada, 1, 1);

    auto *botoes = new QHBoxLayout;
    bContar = new QPushButton(QStringLiteral("Conta&r"), this);
    bContar->setObjectName(QStringLiteral("bContar"));
    // Neither button is autoDefault, so Enter in a criterion does not press them.
    bContar->setAutoDefault(false);
    bPesquisar = new QPushButton(QStringLiteral("Pe&squisar"), this);
    bPesquisar->setObjectName(QStringLiteral("bPesquisar"));
    bPesquisar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(bContar);
    botoes->addWidget(bPesquisar);
    grade->addLayout(botoes, 0, 1);
    grade->setColumnStretch(1, 1);

    // F9 opens the saved searches' editor. The action is added to the window, so the shortcut
    // works anywhere in the window, not only on this tab.
    aPesquisa = new QAction(QStringLiteral("F9"), &janela);
    aPesquisa->setObjectName(QStringLiteral("aPesquisa"));
    aPesquisa->setToolTip(QStringLiteral("Pesquisa"));
    aPesquisa->setShortcut(QKeySequence(Qt::Key_F9));
    janela.addAction(aPesquisa);
    sbtPesquisa->setDefaultAction(aPesquisa);
    aContar = new QAction(QStringLiteral("Conta&r"), &janela);
    aContar->setObjectName(QStringLiteral("aContar"));
    janela.addAction(aContar);

    connect(aPesquisa, &QAction::triggered, this, [this] { editarPesquisas(); });
    connect(aContar, &QAction::triggered, this, [this] { contar(); });
    connect(bContar, &QPushButton::clicked, aContar, &QAction::trigger);
    // The panel's button only triggers the window's search action, so the button, the key and the
    // menu all run pesquisar along one path.
    connect(janela.aPesquisar, &QAction::triggered, this, [this] { pesquisar(); });
    connect(bPesquisar, &QPushButton::clicked, janela.aPesquisar, &QAction::trigger);
    // The button follows the enabled state of the action.
    connect(janela.aPesquisar, &QAction::changed, this, [this] { bPesquisar->setEnabled(m_janela.aPesquisar->isEnabled()); });

    // clicked comes only from the user, so picking a mode by hand clears the criteria, even when
    // Filtro is picked again. toggled also fires on setChecked, so modes chosen by focus still
    // recompute what is enabled.
    for (QRadioButton *rb : {rbFiltro, rbTodos, rbPersonalizada}) {
        connect(rb, &QRadioButton::clicked, this, [this] { limparCriterios(); });
        connect(rb, &QRadioButton::toggled, this, [this] { atualizar(); });
    }
    connect(cbPersonalizada, &QComboBox::currentIndexChanged, this, [this] { atualizar(); });
    cbPersonalizada->installEventFilter(this);
    bContar->installEventFilter(this);
    // Runs once with no criteria yet, so searching starts disabled.
    atualizar();
}

// Parameter "CODIGO" gives the names CODIGO_DE and CODIGO_ATE for the range, and the name edit
// binds :NOME.
void TPainelPesquisa::comCodigoENome()
{
    std::tie(eCodigoDe, eCodigoAte) = adicionarFaixa(QStringLiteral("&Código"), QStringLiteral("eCodigoDe"),
                                                     QStringLiteral("eCodigoAte"), QStringLiteral("CODIGO"),
                                                     QStringLiteral("CODIGO"));
    eNome = adicionarNome(QStringLiteral("&Nome"), QStringLiteral("eNome"), QStringLiteral("NOME LIKE :NOME "),
                          QStringLiteral("NOME"));
}

// Criteria come from a table. A Faixa entry builds a range whose edits are named after objeto plus
// "De" and "Ate". Any other kind builds a name edit, and for that edit the coluna entry is passed
// as the whole condition.
void TPainelPesquisa::adicionarCriterios(const QVector<CriterioPesquisa> &criterios)
{
    for (const CriterioPesquisa &c : criterios) {
        const QString rotulo = QString::fromUtf8(c.rotulo);
        const QString objeto = QString::fromLatin1(c.objeto);
        if (c.tipo == CriterioPesquisa::Tipo::Faixa) {
            adicionarFaixa(rotulo, objeto + QStringLiteral("De"), objeto + QStringLiteral("Ate"),
                           QString::fromLatin1(c.coluna), QString::fromLatin1(c.parametro), QString::fromLatin1(c.juncao));
        } else {
            adicionarNome(rotulo, objeto, QString::fromLatin1(c.coluna), QString::fromLatin1(c.parametro));
        }
    }
}

// findChild searches all descendants, so it also finds the range edits nested in their row
// widgets. It returns null when no edit has that name.
QLineEdit *TPainelPesquisa::edit(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

// Fills each given member with the edit of that name; a name that is not found leaves the member
// null.
void TPainelPesquisa::ligar(std::initializer_list<std::pair<QLineEdit **, const char *>> edits) const
{
    for (const auto &[membro, nome] : edits) {
        *membro = edit(QString::fromLatin1(nome));
    }
}

// The edit allows 30 characters. parametrosFiltro keeps 28 of them and adds a % on each side,
// which again gives at most 30.
QLineEdit *TPainelPesquisa::adicionarNome(const QString &rotulo, const QString &objeto, const QString &condicao,
                                          const QString &parametro)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(objeto);
    e->setMaxLength(30);
    adicionarControle(rotulo, e);
    adicionarCriterio({e, condicao, parametro, Valor::Nome, {}});
    return e;
}

// Each side is its own criterion, so filling only one gives an open range. For example, coluna
// "CODIGO" and parametro "CODIGO" give "CODIGO >= :CODIGO_DE " and "CODIGO <= :CODIGO_ATE ". Both
// sides carry the join, and comandoFiltro adds it only once.
QPair<QLineEdit *, QLineEdit *> TPainelPesquisa::adicionarFaixa(const QString &rotulo, const QString &nomeDe,
                                                                const QString &nomeAte, const QString &coluna,
                                                                const QString &parametro, const QString &juncao)
{
    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    auto *de = new QLineEdit(linha);
    de->setObjectName(nomeDe);
    auto *ate = new QLineEdit(linha);
    ate->setObjectName(nomeAte);
    for (QLineEdit *e : {de, ate}) {
        e->setMaxLength(10);
        TfBase::somenteDigitos(e);
    }
    auto *rotuloAte = new QLabel(QStringLiteral("até"), linha);
    rotuloAte->setBuddy(ate);
    h->addWidget(de);
    h->addWidget(rotuloAte);
    h->addWidget(ate);
    h->addStretch();
    auto *label = new QLabel(rotulo, this);
    label->setBuddy(de);
    const int r = m_criterios->rowCount();
    m_criterios->addWidget(label, r, 0);
    m_criterios->addWidget(linha, r, 1);
    // Leaving "de" searches exactly that code unless "até" is changed.
    connect(de, &QLineEdit::editingFinished, this, [de, ate] { ate->setText(de->text()); });
    adicionarCriterio({de, QStringLiteral("%1 >= :%2_DE ").arg(coluna, parametro), parametro + QStringLiteral("_DE"),
                       Valor::Inteiro, juncao});
    adicionarCriterio({ate, QStringLiteral("%1 <= :%2_ATE ").arg(coluna, parametro), parametro + QStringLiteral("_ATE"),
                       Valor::Inteiro, juncao});
    return {de, ate};
}

// Only reparents the control and adds its labelled row; the control becomes a criterion only
// through adicionarCriterio.
void TPainelPesquisa::adicionarControle(const QString &rotulo, QWidget *controle)
{
    controle->setParent(this);
    auto *label = new QLabel(rotulo, this);
    label->setBuddy(controle);
    const int r = m_criterios->rowCount();
    m_criterios->addWidget(label, r, 0);
    m_criterios->addWidget(controle, r, 1);
}

// Each criterion is appended even if its control is already known, while the control's filter and
// signal are set up only the first time. One control can therefore feed several conditions without
// running atualizar twice per change.
void TPainelPesquisa::adicionarCriterio(const Criterio &criterio)
{
    m_lista.append(criterio);
    QWidget *c = criterio.controle;
    if (m_controles.contains(c)) {
        return;
    }
    m_controles.append(c);
    c->installEventFilter(this);
    if (auto *e = qobject_cast<QLineEdit *>(c)) {
        connect(e, &QLineEdit::textChanged, this, [this] { atualizar(); });
    } else if (auto *cb = qobject_cast<QComboBox *>(c)) {
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { atualizar(); });
    } else if (auto *marca = qobject_cast<QCheckBox *>(c)) {
        connect(marca, &QCheckBox::toggled, this, [this] { atualizar(); });
    }
    // The paired date or time editor is also filtered, so focus in it selects Filtro too.
    if (criterio.data && !m_datas.contains(criterio.data)) {
        m_datas.append(criterio.data);
        criterio.data->installEventFilter(this);
    }
    atualizar();
}

// Each side is a check box and a date edit. The check box is the criterion's control, so a side
// applies only when ticked, and its value is then read from the date edit. Both edits start on the
// given date.
TPainelPesquisa::Datas TPainelPesquisa::adicionarDatas(const QString &rotulo, const QString &nome, const QDate &inicial,
                                                       const QString &condicaoDe, const QString &parametroDe,
                                                       const QString &condicaoAte, const QString &parametroAte)
{
    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    const auto par = [&](const char *sufixo, QCheckBox *&c, QDateEdit *&d) {
        c = new QCheckBox(linha);
        c->setObjectName(QStringLiteral("cb") + nome + QLatin1String(sufixo));
        d = new QDateEdit(inicial, linha);
        d->setObjectName(QStringLiteral("dtp") + nome + QLatin1String(sufixo));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        h->addWidget(c);
        h->addWidget(d);
    };
    Datas datas{};
    par("De", datas.cbDe, datas.dtpDe);
    h->addWidget(new QLabel(QStringLiteral("até"), linha));
    par("Ate", datas.cbAte, datas.dtpAte);
    h->addStretch();
    auto *label = new QLabel(rotulo, this);
    label->setBuddy(datas.cbDe);
    const int r = m_criterios->rowCount();
    m_criterios->addWidget(label, r, 0);
    m_criterios->addWidget(linha, r, 1);
    adicionarCriterio({datas.cbDe, condicaoDe, parametroDe, Valor::Data, {}, datas.dtpDe});
    adicionarCriterio({datas.cbAte, condicaoAte, parametroAte, Valor::Data, {}, datas.dtpAte});
    return datas;
}

// Built like the date pair; the time edits are also named with the "dtp" prefix.
TPainelPesquisa::Horas TPainelPesquisa::adicionarHoras(const QString &rotulo, const QString &nome, const QTime &inicial,
                                                       const QString &condicaoDe, const QString &parametroDe,
                                                       const QString &condicaoAte, const QString &parametroAte)
{
    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    // Whole seconds: the time shown is the time searched.
    const QTime segundos(inicial.hour(), inicial.minute(), inicial.second());
    const auto par = [&](const char *sufixo, QCheckBox *&c, QTimeEdit *&t) {
        c = new QCheckBox(linha);
        c->setObjectName(QStringLiteral("cb") + nome + QLatin1String(sufixo));
        t = new QTimeEdit(segundos, linha);
        t->setObjectName(QStringLiteral("dtp") + nome + QLatin1String(sufixo));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        h->addWidget(c);
        h->addWidget(t);
    };
    Horas horas{};
    par("De", horas.cbDe, horas.dtpDe);
    h->addWidget(new QLabel(QStringLiteral("até"), linha));
    par("Ate", horas.cbAte, horas.dtpAte);
    h->addStretch();
    auto *label = new QLabel(rotulo, this);
    label->setBuddy(horas.cbDe);
    const int r = m_criterios->rowCount();
    m_criterios->addWidget(label, r, 0);
    m_criterios->addWidget(linha, r, 1);
    adicionarCriterio({horas.cbDe, condicaoDe, parametroDe, Valor::Hora, {}, horas.dtpDe});
    adicionarCriterio({horas.cbAte, condicaoAte, parametroAte, Valor::Hora, {}, horas.dtpAte});
    return horas;
}

// setChecked here fires toggled but not clicked, so moving the focus changes the mode without
// clearing the criteria.
bool TPainelPesquisa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == cbPersonalizada) {
            rbPersonalizada->setChecked(true);
        } else if (watched == bContar) {
            rbTodos->setChecked(true);
        } else if (m_controles.contains(static_cast<QWidget *>(watched))
                   || m_datas.contains(static_cast<QWidget *>(watched))) {
            rbFiltro->setChecked(true);
        }
    } else if (watched == cbPersonalizada
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        // The saved searches are read when the list first drops down.
        carregarPersonalizadas(false);
    }
    // The panel never consumes an event; each one goes on to its control.
    return QWidget::eventFilter(watched, event);
}

// Each reset fires the control's change signal and so runs atualizar. Date and time edits keep
// their values; only their check boxes are unticked.
void TPainelPesquisa::limparCriterios()
{
    for (QWidget *c : std::as_const(m_controles)) {
        limpar(c);
    }
}

void TPainelPesquisa::atualizar()
{
    bool habilitado = false;
    if (rbFiltro->isChecked()) {
        for (const Criterio &c : std::as_const(m_lista)) {
            habilitado = habilitado || !textoDe(c.controle).isEmpty();
        }
    } else if (rbPersonalizada->isChecked()) {
        habilitado = cbPersonalizada->currentIndex() >= 0;
    } else {
        habilitado = rbTodos->isChecked();
    }
    m_janela.aPesquisar->setEnabled(habilitado);
    bPesquisar->setEnabled(habilitado);
}

bool TPainelPesquisa::podePesquisar() const
{
    return m_janela.aPesquisar->isEnabled();
}

// Joins are collected in the order of the first applied criterion that needs each one. A join
// already contained in the text is not added again. Every condition is passed to AdicionarCondicao
// along with whether it applies.
QString TPainelPesquisa::comandoFiltro() const
{
    QString juncoes;
    QString where;
    for (const Criterio &c : m_lista) {
        const bool aplica = !textoDe(c.controle).isEmpty();
        if (aplica && !c.juncao.isEmpty() && !juncoes.contains(c.juncao)) {
            juncoes += c.juncao;
        }
        AdicionarCondicao(aplica, where, c.condicao);
    }
    // The joins go between the base select and the conditions, because they must come before the
    // WHERE part.
    return m_janela.SelectTodos + juncoes + where;
}

// Only applied criteria give parameters, named as in their conditions. Text that is not a whole
// number in a number criterion throws Erro, so pesquisar stops before the record set is opened.
QVariantMap TPainelPesquisa::parametrosFiltro() const
{
    QVariantMap params;
    for (const Criterio &c : m_lista) {
        const QString texto = textoDe(c.controle);
        if (texto.isEmpty()) {
            continue;
        }
        switch (c.valor) {
        case Valor::Inteiro: {
            bool ok = false;
            const int n = texto.toInt(&ok);
            if (!ok) {
                throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
            }
            params.insert(c.parametro, n);
            break;
        }
        case Valor::Nome:
            // For example, "abc" becomes "%abc%", so the name matches anywhere in the column.
            params.insert(c.parametro, u'%' + texto.left(28) + u'%');
            break;
        case Valor::Texto:
            params.insert(c.parametro, texto);
            break;
        case Valor::Data:
            // The value comes from the paired editor, not from the check box; a criterion without
            // an editor gets a null date.
            params.insert(c.parametro, c.data ? c.data->date() : QDate());
            break;
        case Valor::Hora:
            params.insert(c.parametro, c.data ? c.data->time() : QTime());
            break;
        }
    }
    return params;
}

// Saved SQL that starts with "SELECT" or "EXECUTE BLOCK" (upper case, with no leading space) runs
// as it is. Any other text is appended to the base select. Empty text gives the base select alone.
QString TPainelPesquisa::comandoPersonalizado(const QString &sql) const
{
    if (sql.left(6) == QLatin1String("SELECT") || sql.left(13) == QLatin1String("EXECUTE BLOCK")) {
        return sql;
    }
    return m_janela.SelectTodos + sql;
}

// The saved search's id is stored as the item's data; the result is 0 when nothing is chosen.
int TPainelPesquisa::idPersonalizada() const
{
    return cbPersonalizada->currentIndex() >= 0 ? cbPersonalizada->currentData().toInt() : 0;
}

void TPainelPesquisa::pesquisar()
{
    // The search stops when the action is disabled or when the window's aPesquisarExecute returns
    // false.
    if (!podePesquisar() || !m_janela.aPesquisarExecute()) {
        return;
    }
    RecordSet &rs = m_janela.registros();
    const bool aberto = m_janela.executar([&] {
        ui::CursorEspera espera;
        // The record set is closed before its command and parameters change, and the old
        // parameters are cleared so a mode without parameters does not inherit them.
        rs.close();
        rs.params.clear();
        if (rbFiltro->isChecked()) {
            rs.commandText = comandoFiltro();
            rs.params = parametrosFiltro();
        } else if (rbPersonalizada->isChecked()) {
            // If the saved search's row is not found, the SQL is empty, so the search falls back
            // to the base select.
            const auto sql = m_janela.dm().Pesquisar(QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID"),
                                                     {idPersonalizada()});
            rs.commandText = comandoPersonalizado(sql->isEmpty() ? QString() : sql->field(0).asString());
        } else {
            rs.commandText = m_janela.SelectTodos;
        }
        rs.open();
    });
    // Results are shown only when the whole block ran without failing.
    if (aberto) {
        m_janela.mostrarResultadoPesquisa();
    }
}

void TPainelPesquisa::contar()
{
    rbTodos->setChecked(true);
    m_janela.executar([this] { m_janela.dm().Contar(QStringLiteral("SELECT COUNT(ID) FROM ") + m_tabela); });
}

// Without sempre, the list is read only while the combo is empty, so with no saved searches each
// press queries again. The blocker keeps the refill from firing atualizar for each item. The list
// ends with nothing chosen. If the query fails, the old items stay.
void TPainelPesquisa::carregarPersonalizadas(bool sempre)
{
    if (!sempre && cbPersonalizada->count() > 0) {
        return;
    }
    m_janela.executar([this] {
        QList<QPair<QString, int>> lista;
        if (!m_janela.dm().Pesquisa(m_chave, lista)) {
            return;
        }
        const QSignalBlocker bloqueio(cbPersonalizada);
        cbPersonalizada->clear();
        for (const auto &[nome, id] : std::as_const(lista)) {
            cbPersonalizada->addItem(nome, id);
        }
        cbPersonalizada->setCurrentIndex(-1);
    });
    atualizar();
}

void TPainelPesquisa::editarPesquisas()
{
    // The id is read before the editor can change the list.
    const int id = idPersonalizada();
    {
        // The saved searches' window, on the one chosen.
        std::unique_ptr<TfCadastro> editor(criarCadastro(QStringLiteral("fPesquisa"), m_janela.dm(), &m_janela));
        // The editor is deleted at the end of this block, before the list is read again. If no
        // editor can be built, the list is still reloaded.
        if (editor) {
            m_janela.executar([&] { editor->Codigo = m_janela.dm().CodigoPesquisa(id); });
            editor->exec();
        }
    }
    carregarPersonalizadas(true);
    // The search named in the preferences is chosen again; if it is missing, the first item is
    // chosen, or none when the list is empty.
    const int i = cbPersonalizada->findText(m_janela.dm().preferencias.NomePesquisa);
    cbPersonalizada->setCurrentIndex(i >= 0 ? i : (cbPersonalizada->count() > 0 ? 0 : -1));
    atualizar();
}
