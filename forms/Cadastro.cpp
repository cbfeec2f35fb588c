/*
 * The record-window frame, which TfCEItem and TfCE build on. TPaginas wraps pages in scroll areas
 * while letting callers compare the content widgets. TfCadastro lays one RecordSet, m_rs, over a
 * search page, a form page and a list page, with a navigator and actions; every change signal of
 * m_rs, and every executar call, runs atualizarAcoes again. showEvent chooses which statement
 * opens m_rs. escolher opens another window modally as a picker: TRegistrosDeVolta saves that
 * window's record set, Esc marks it through a dynamic property, and the chosen row then fills the
 * record or a search box before the saved state is restored. Closing asks "Aplicar?" once:
 * perguntarFechar stores the answer and podeFechar uses it up.
 */
#include "forms/Cadastro.h"

#include "widgets/DBControls.h"
#include "forms/Importar.h"
#include "widgets/MDBGrid.h"
#include "forms/Relatorio.h"

#include "data/Configuracao.h"
#include "data/Consultas.h"
#include "data/ModuloDados.h"
#include "data/Exportar.h"
#include "base/Prompt.h"
#include "dataset/Field.h"
#include "dataset/RecordSetModel.h"
#include "base/Ui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// autoDefault is off, so focusing a button never makes it the dialog's default, which Enter in an
// edit would press.
QPushButton *botao(QWidget *parent, QLayout *layout, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// A scrolled page sits in a frameless QScrollArea named after its content plus "Rolagem";
// widgetResizable lets the content stretch to fill it. Returns the tab index.
int TPaginas::adicionar(QWidget *conteudo, const QString &titulo, bool rolar)
{
    if (!rolar) {
        return addTab(conteudo, titulo);
    }
    auto *area = new QScrollArea;
    area->setObjectName(conteudo->objectName() + QStringLiteral("Rolagem"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(conteudo);
    return addTab(area, titulo);
}

// These hide QTabWidget's non-virtual members, so they apply only through a TPaginas pointer, as
// pcCadastro is; they compare content widgets, never the scroll areas. Returns -1 when absent.
int TPaginas::indexOf(const QWidget *conteudo) const
{
    for (int i = 0; i < count(); ++i) {
        if (widget(i) == conteudo) {
            return i;
        }
    }
    return -1;
}

QWidget *TPaginas::widget(int index) const
{
    // An index out of range gives null from the base, and so null here.
    QWidget *pagina = QTabWidget::widget(index);
    if (auto *area = qobject_cast<QScrollArea *>(pagina); area && area->widget()) {
        return area->widget();
    }
    return pagina;
}

void TPaginas::setCurrentWidget(QWidget *conteudo)
{
    // A widget that is not a page is ignored.
    const int i = indexOf(conteudo);
    if (i >= 0) {
        setCurrentIndex(i);
    }
}

QWidget *TPaginas::currentWidget() const
{
    return widget(currentIndex());
}

TfCadastro::TfCadastro(TdmA &dm, const QString &nome, RecordSet &rs, QWidget *parent) : TfBase(dm, nome, parent), m_rs(rs)
{
    auto *layout = new QVBoxLayout(this);
    pcCadastro = new TPaginas(this);
    pcCadastro->setObjectName(QStringLiteral("pcCadastro"));
    tsPesquisa = new QWidget;
    tsPesquisa->setObjectName(QStringLiteral("tsPesquisa"));
    tsFormulario = new QWidget;
    tsFormulario->setObjectName(QStringLiteral("tsFormulario"));
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    // The mnemonics P, F and L are what abaDaTecla matches on Alt.
    pcCadastro->adicionar(tsPesquisa, QStringLiteral("&Pesquisa"), true);
    pcCadastro->adicionar(tsFormulario, QStringLiteral("&Formulário"), true);
    pcCadastro->adicionar(tsLista, QStringLiteral("&Lista"), false); // the grid scrolls itself
    layout->addWidget(pcCadastro);

    dbgLista = new TMDBGrid(tsLista);
    dbgLista->setObjectName(QStringLiteral("dbgLista"));
    dbgLista->setRecordSet(&rs);
    // The prompt may be null throughout; every question below is guarded by a check for it.
    if (dm.prompt()) {
        dbgLista->setPrompt(dm.prompt());
    }
    modelo = dbgLista->modelo();
    (new QVBoxLayout(tsLista))->addWidget(dbgLista);

    pBotoes = new QWidget(this);
    pBotoes->setObjectName(QStringLiteral("pBotoes"));
    auto *nav = new QHBoxLayout(pBotoes);
    nav->setContentsMargins(0, 0, 0, 0);
    bPrimeiro = botao(pBotoes, nav, "bPrimeiro", QStringLiteral("|◀"), QStringLiteral("Primeiro"));
    bAnterior = botao(pBotoes, nav, "bAnterior", QStringLiteral("◀"), QStringLiteral("Anterior"));
    bProximo = botao(pBotoes, nav, "bProximo", QStringLiteral("▶"), QStringLiteral("Próximo"));
    bUltimo = botao(pBotoes, nav, "bUltimo", QStringLiteral("▶|"), QStringLiteral("Último"));
    bInserir = botao(pBotoes, nav, "bInserir", QStringLiteral("+"), QStringLiteral("Inserir"));
    bExcluir = botao(pBotoes, nav, "bExcluir", QStringLiteral("−"), QStringLiteral("Excluir"));
    bGravar = botao(pBotoes, nav, "bGravar", QStringLiteral("✓"), QStringLiteral("Gravar"));
    bCancelarEdicao = botao(pBotoes, nav, "bCancelarEdicao", QStringLiteral("✗"), QStringLiteral("Cancelar edição"));
    bAtualizar = botao(pBotoes, nav, "bAtualizar", QStringLiteral("↻"), QStringLiteral("Atualizar o registro"));
    for (QPushButton *b :
         {bPrimeiro, bAnterior, bProximo, bUltimo, bInserir, bExcluir, bGravar, bCancelarEdicao, bAtualizar}) {
        // Symbol buttons are three text heights wide.
        b->setFixedWidth(b->fontMetrics().height() * 3);
    }
    nav->addStretch();
    bAplicar = botao(pBotoes, nav, "bAplicar", QStringLiteral("&Aplicar"),
                     QStringLiteral("Gravar as alterações no banco de dados"));
    bCancelarAlteracoes = botao(pBotoes, nav, "bCancelarAlteracoes", QStringLiteral("Cancela&r"),
                                QStringLiteral("Desfazer as alterações ainda não gravadas"));
    layout->addWidget(pBotoes);

    // Actions are added to the window so their shortcuts work anywhere in it.
    const auto acao = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    };
    aPesquisar = acao("aPesquisar", QStringLiteral("Pe&squisar"));
    aAplicar = acao("aAplicar", QStringLiteral("&Aplicar"));
    aCancelar = acao("aCancelar", QStringLiteral("Cancela&r"));
    aClonar = acao("aClonar", QStringLiteral("Clonar"));
    aImportar = acao("aImportar", QStringLiteral("Importar..."));
    aExportar = acao("aExportar", QStringLiteral("Exportar..."));
    aDeletarTodos = acao("aDeletarTodos", QStringLiteral("Deletar Todos..."));
    aRelatorio = acao("aRelatorio", QStringLiteral("Relatório..."));
    pmCadastro = new QMenu(this);
    pmCadastro->addAction(aClonar);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aImportar);
    pmCadastro->addAction(aExportar);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aDeletarTodos);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aRelatorio);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { pmCadastro->popup(mapToGlobal(p)); });
    dbgLista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgLista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmCadastro->popup(dbgLista->viewport()->mapToGlobal(p)); });

    // Navigator.
    connect(bPrimeiro, &QPushButton::clicked, this, [this] { executar([this] { m_rs.first(); }); });
    connect(bAnterior, &QPushButton::clicked, this, [this] { executar([this] { m_rs.prior(); }); });
    connect(bProximo, &QPushButton::clicked, this, [this] { executar([this] { m_rs.next(); }); });
    connect(bUltimo, &QPushButton::clicked, this, [this] { executar([this] { m_rs.last(); }); });
    // The focus moves to the first typeable field only when the insert succeeded.
    connect(bInserir, &QPushButton::clicked, this, [this] {
        if (executar([this] { m_rs.insert(); })) {
            focarPrimeiroCampo();
        }
    });
    // Without a prompt the row is removed without a question.
    connect(bExcluir, &QPushButton::clicked, this, [this] {
        if (this->dm().prompt()
            && this->dm().prompt()->mensagem(QStringLiteral("Excluir"), QStringLiteral("Excluir o registro?"),
                                             Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
                   != Prompt::Ok) {
            return;
        }
        executar([this] { m_rs.remove(); });
    });
    // Ctrl+Delete, while the grid or its children have the focus, clicks the same button and so
    // asks the same question.
    auto *excluirNaLista = new QAction(this);
    excluirNaLista->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    excluirNaLista->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dbgLista->addAction(excluirNaLista);
    connect(excluirNaLista, &QAction::triggered, bExcluir, &QPushButton::click);
    connect(bGravar, &QPushButton::clicked, this, [this] { executar([this] { m_rs.post(); }); });
    // The cancel buttons never take the focus: leaving an edit would first
    // store its text, and a text the field refuses would block the cancel.
    bCancelarEdicao->setFocusPolicy(Qt::NoFocus);
    bCancelarAlteracoes->setFocusPolicy(Qt::NoFocus);
    // The grid's open cell editor is dropped before the cancel, so its text is not written back
    // into the row.
    connect(bCancelarEdicao, &QPushButton::clicked, this, [this] {
        dbgLista->descartarEdicao();
        executar([this] { m_rs.cancel(); });
    });
    // Refresh re-reads the current row only; a failure is of no consequence.
    connect(bAtualizar, &QPushButton::clicked, this, [this] {
        try {
            m_rs.refreshRecord();
        } catch (const Erro &) {
        }
    });
    // The buttons trigger the actions, so both run the same code.
    connect(bAplicar, &QPushButton::clicked, aAplicar, &QAction::trigger);
    connect(bCancelarAlteracoes, &QPushButton::clicked, aCancelar, &QAction::trigger);

    connect(aAplicar, &QAction::triggered, this, [this] { aAplicarExecute(); });
    connect(aCancelar, &QAction::triggered, this, [this] { aCancelarExecute(); });
    connect(aClonar, &QAction::triggered, this, [this] { executar([this] { aClonarExecute(); }); });
    connect(aDeletarTodos, &QAction::triggered, this, [this] { executar([this] { aDeletarTodosExecute(); }); });
    connect(aExportar, &QAction::triggered, this, [this] {
        // The chosen filter decides the format; the file's extension follows it.
        QStringList filtros = {QStringLiteral("Texto (*.csv)"), QStringLiteral("Texto (*.txt)"),
                               QStringLiteral("XML (*.xml)"), QStringLiteral("Binário (*.cds)")};
        QStringList sufixos = {QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("cds")};
        // Four own formats; an index from 4 up is a window's extra format. With TfCEItem's single
        // extra, filter 4 is formatosExtras[0].
        const int proprios = int(filtros.size());
        for (const FormatoExtra &f : std::as_const(formatosExtras)) {
            filtros << f.filtro;
            sufixos << f.sufixo;
        }
        QFileDialog dialog(this, QStringLiteral("Exportar"),
                           QDir(PastaInicialArquivos(this->dm().config.PastaDocumentos)).filePath(windowTitle()));
        dialog.setObjectName(QStringLiteral("dlgExportar"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filtros);
        dialog.setDefaultSuffix(sufixos.first());
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filtro) {
            // A filter not in the list falls back to the first suffix.
            dialog.setDefaultSuffix(sufixos.value(filtros.indexOf(filtro), sufixos.first()));
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        // A filter that is not found (-1) is treated as the first, CSV.
        const int escolha = std::max<int>(0, int(filtros.indexOf(dialog.selectedNameFilter())));
        const QString escolhido = dialog.selectedFiles().first();
        if (escolha >= proprios) {
            // A window's own format: written as named (the dialog added its
            // extension and asked before replacing a file).
            executar([&] { formatosExtras[escolha - proprios].gravar(escolhido); });
            return;
        }
        // Converted by position: the order of the own filters must match FormatoExportar's values.
        const auto formato = FormatoExportar(escolha);
        const QString arquivo = ArquivoDoFormato(escolhido, formato);
        // When the name ArquivoDoFormato gives differs from the one chosen, the dialog's own
        // replace question did not cover it, so it is asked here; with no prompt the file is
        // replaced without asking.
        if (arquivo != escolhido && QFileInfo::exists(arquivo) && this->dm().prompt()
            && this->dm().prompt()->mensagem(
                   QStringLiteral("Exportar"),
                   QStringLiteral("O arquivo %1 já existe.\rSubstituir?").arg(QDir::toNativeSeparators(arquivo)),
                   Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao)
                   != Prompt::Sim) {
            return;
        }
        executar([&] { exportarPara(arquivo, formato); });
    });
    connect(aImportar, &QAction::triggered, this, [this] { aImportarExecute(); });
    // Shown modally by default; the member can be replaced to show the report some other way.
    mostrarRelatorio = [](TfRelatorio &w) { w.exec(); };
    connect(aRelatorio, &QAction::triggered, this, [this] { executar([this] { aRelatorioExecute(); }); });
    // Opened as a picker (modally, by another window): Enter or a double
    // click on a row of the list chooses it and closes the window.
    const auto escolher = [this](const QModelIndex &) {
        if (isModal() && isVisible()) {
            marcarSemEscolha(false);
            accept();
        }
    };
    connect(dbgLista, &QAbstractItemView::activated, this, escolher);
    connect(dbgLista, &TMDBGrid::duploClique, this, escolher);
    connect(pcCadastro, &QTabWidget::currentChanged, this, [this](int index) {
        // The navigator is hidden on the search page only.
        pBotoes->setVisible(pcCadastro->widget(index) != tsPesquisa);
        // The list's keys (Enter chooses in a picker) work as soon as its
        // tab shows, opened by Alt+L or by a search.
        if (pcCadastro->widget(index) == tsLista && isVisible() && !tsLista->isAncestorOf(focusWidget())) {
            dbgLista->setFocus(Qt::OtherFocusReason);
        }
    });

    for (auto signal : {&RecordSet::stateChanged, &RecordSet::layoutReset}) {
        // Any change of state, layout, row or position re-enables the buttons and actions.
        connect(&rs, signal, this, &TfCadastro::atualizarAcoes);
    }
    connect(&rs, &RecordSet::rowInserted, this, &TfCadastro::atualizarAcoes);
    connect(&rs, &RecordSet::rowRemoved, this, &TfCadastro::atualizarAcoes);
    connect(&rs, &RecordSet::rowChanged, this, &TfCadastro::atualizarAcoes);
    connect(&rs, &RecordSet::currentChanged, this, &TfCadastro::atualizarAcoes);
    resize(760, 520);
    // Sets the enabled state before any signal has arrived.
    atualizarAcoes();
}

// Returns TfBase::executar's success, after the actions are updated in either case.
bool TfCadastro::executar(const std::function<void()> &trabalho)
{
    const bool ok = TfBase::executar(trabalho);
    atualizarAcoes();
    return ok;
}

// Finds the first TDBEdit on the form page bound to campo, searching all descendants on each call;
// null when none is bound to it.
TDBEdit *TfCadastro::edit(const QString &campo) const
{
    const auto edits = tsFormulario->findChildren<TDBEdit *>();
    for (TDBEdit *e : edits) {
        if (e->dataField() == campo) {
            return e;
        }
    }
    return nullptr;
}

// True when the focus is on a form edit of one of the fields, or when the list page is current and
// its current column's field is one of them. The list case does not check where the focus is.
bool TfCadastro::focoNoRegistro(const QStringList &campos) const
{
    QWidget *foco = focusWidget();
    for (const QString &c : campos) {
        if (TDBEdit *e = edit(c); e && foco == e) {
            return true;
        }
    }
    if (pcCadastro->currentWidget() != tsLista) {
        return false;
    }
    const Field *f = dbgLista->campoDaColuna(dbgLista->currentIndex().column());
    return f && campos.contains(f->name());
}

namespace {

// Marks a shared record set whose picker was closed with Esc, for the
// TRegistrosDeVolta of its caller.
const char *const SemEscolha = "veltoSemEscolha";

// Same rule as temRegistro in the line window: open and not empty, false for null.
bool temLinhas(const RecordSet *rs)
{
    return rs && rs->active() && !rs->isEmpty();
}

} // namespace

// Saves whether the set was open, and whether it was opened empty, along with its statement,
// parameters, sort and current ID (when it has rows and an ID field). It clears any earlier Esc
// mark.
TRegistrosDeVolta::TRegistrosDeVolta(RecordSet &rs)
    : m_rs(rs)
    , m_ativo(rs.active())
    , m_vazio(rs.openedEmpty())
    , m_sql(rs.commandText)
    , m_params(rs.params)
    , m_ordem(rs.indexFieldNames())
{
    if (m_ativo && !rs.isEmpty() && rs.findField("ID")) {
        m_id = rs.fieldByName("ID").value();
    }
    rs.setProperty(SemEscolha, QVariant());
}

TRegistrosDeVolta::~TRegistrosDeVolta()
{
    m_rs.setProperty(SemEscolha, QVariant());
    try {
        // When the picker left edits or cached changes, nothing is restored, so they stay visible.
        if (m_rs.state() == DataState::Edit || m_rs.state() == DataState::Insert || m_rs.changeCount() > 0) {
            return; // the picker's window left changes: they stay in sight
        }
        // A set that was closed is closed again with its statement and parameters put back.
        if (!m_ativo) {
            if (m_rs.active()) {
                m_rs.close();
            }
            m_rs.commandText = m_sql;
            m_rs.params = m_params;
            return;
        }
        // It is reopened only when closed or pointed at another statement, in the way it was
        // opened, empty or not; otherwise its rows are kept.
        if (!m_rs.active() || m_rs.commandText != m_sql || m_rs.params != m_params) {
            m_rs.close();
            m_rs.commandText = m_sql;
            m_rs.params = m_params;
            if (m_vazio) {
                m_rs.openEmpty();
            } else {
                m_rs.open();
            }
        }
        if (m_rs.indexFieldNames() != m_ordem) {
            m_rs.setIndexFieldNames(m_ordem);
        }
        // Returns to the row that was current before, when there was one.
        if (m_id.isValid()) {
            m_rs.locate(QStringLiteral("ID"), {m_id});
        }
    } catch (const Erro &) {
        // The list is read again when its window next searches.
    }
}

bool TRegistrosDeVolta::desistiu() const
{
    return m_rs.property(SemEscolha).toBool();
}

// Nothing when the picker was left with Esc, when its set is empty or lacks CODIGO or ID, or when
// the code is zero or negative; otherwise the chosen ID and code.
std::optional<TRegistrosDeVolta::Escolha> TRegistrosDeVolta::escolha() const
{
    if (m_rs.property(SemEscolha).toBool()) {
        return std::nullopt; // the picker was closed with Esc
    }
    if (!m_rs.active() || m_rs.isEmpty() || !m_rs.findField("CODIGO") || !m_rs.findField("ID")) {
        return std::nullopt;
    }
    const int codigo = m_rs.fieldByName("CODIGO").asInteger();
    if (codigo <= 0) {
        return std::nullopt;
    }
    return Escolha{m_rs.fieldByName("ID").asInteger(), codigo};
}

// Takes the three statements from the query registered under this name; an unknown name leaves
// them as they were.
void TfCadastro::usarConsulta(const QString &registro)
{
    const Consulta *c = consulta(registro);
    if (!c) {
        return;
    }
    SelectTodos = c->base;
    SelectNenhum = c->vazia();
    SelectPesquisa = c->umCodigo();
}

// The picker window is created, shown modally and deleted here. volta is destroyed only when
// escolher returns, so the fill below still reads the row chosen in the picker (when s.origem is
// the picker's set, as dm.cdsCE is for TfCE), and the set is restored afterwards.
void TfCadastro::escolher(const Seletor &s)
{
    std::unique_ptr<TfCadastro> janela(s.criar ? s.criar() : nullptr);
    if (!janela) {
        return;
    }
    const TRegistrosDeVolta volta(janela->registros());
    if (s.campoCodigo && (temLinhas(&m_rs) || m_rs.state() == DataState::Insert)) {
        // The current row's code opens the picker on that record (showEvent runs SelectPesquisa
        // when Codigo is 1 or more).
        janela->Codigo = m_rs.fieldByName(QString::fromLatin1(s.campoCodigo)).asInteger();
    }
    mostrarModal(*janela);
    // Read before the window is deleted.
    const bool semEscolha = janela->semEscolha();
    janela.reset();
    if (semEscolha) {
        return;
    }
    // Fills the record when its fields have the focus, and otherwise the focused search box.
    executar([&] {
        if (!preencherRegistro(s)) {
            preencherPesquisa(s);
        }
    });
}

// Returns true whenever the focus is on one of s.campos, even when nothing was copied. A saved row
// (not in Insert) is then left unchanged, and no search box is filled either.
bool TfCadastro::preencherRegistro(const Seletor &s)
{
    if (s.campos.isEmpty() || !focoNoRegistro(s.campos)) {
        return false;
    }
    if (m_rs.state() == DataState::Insert && temLinhas(s.origem) && s.copiar) {
        s.copiar(m_rs, *s.origem);
    }
    return true;
}

// Only the focused box is filled: a code box gets CODIGO, a codigof box CODIGOF, and the text box
// the s.colunaTexto column. An empty value leaves the text as it was but still counts as handled.
bool TfCadastro::preencherPesquisa(const Seletor &s)
{
    QWidget *foco = focusWidget();
    const auto valor = [&s](const char *coluna) {
        return temLinhas(s.origem) ? s.origem->fieldByName(QString::fromLatin1(coluna)).asString() : QString();
    };
    const auto preencher = [foco](QLineEdit *e, const QString &texto) {
        if (e && e == foco) {
            if (!texto.isEmpty()) {
                e->setText(texto);
            }
            return true;
        }
        return false;
    };
    for (QLineEdit *e : s.codigos) {
        if (preencher(e, valor("CODIGO"))) {
            return true;
        }
    }
    for (QLineEdit *e : s.codigosf) {
        if (preencher(e, valor("CODIGOF"))) {
            return true;
        }
    }
    return s.texto && preencher(s.texto, valor(s.colunaTexto));
}

QAction *TfCadastro::novoSeletor(const char *nome, const QString &tecla, const QString &dica, const QKeySequence &atalho)
{
    auto *a = new QAction(tecla, this);
    a->setObjectName(QString::fromLatin1(nome));
    a->setToolTip(dica);
    a->setShortcut(atalho);
    // The shortcut works anywhere in this window, but not in other windows.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

void TfCadastro::atualizarAcoes()
{
    const DataState state = m_rs.state();
    const bool editando = state == DataState::Edit || state == DataState::Insert;
    // Pending means a row being edited or cached changes not yet applied.
    const bool pendente = editando || m_rs.changeCount() > 0;
    const bool comLinhas = m_rs.active() && !m_rs.isEmpty();
    aAplicar->setEnabled(pendente);
    aCancelar->setEnabled(pendente);
    bAplicar->setEnabled(pendente);
    bCancelarAlteracoes->setEnabled(pendente);
    for (QAction *a : {aClonar, aExportar, aDeletarTodos, aRelatorio, aRota}) {
        a->setEnabled(comLinhas);
    }
    bAtualizar->setEnabled(state == DataState::Browse);
    bGravar->setEnabled(editando);
    bCancelarEdicao->setEnabled(editando);
    bInserir->setEnabled(m_rs.active());
    bExcluir->setEnabled(comLinhas);
    // Navigation and deletion need rows; insertion needs only an open set.
    for (QPushButton *b : {bPrimeiro, bAnterior, bProximo, bUltimo}) {
        b->setEnabled(comLinhas);
    }
}

// Returns the first enabled, visible page whose caption's mnemonic is this key, or -1. Alt+L
// matches "&Lista" and gives index 2.
int TfCadastro::abaDaTecla(int tecla) const
{
    for (int i = 0; i < pcCadastro->count(); ++i) {
        if (!pcCadastro->isTabEnabled(i) || !pcCadastro->isTabVisible(i)) {
            continue;
        }
        const QKeySequence mnemonico = QKeySequence::mnemonic(pcCadastro->tabText(i));
        if (!mnemonico.isEmpty() && (mnemonico[0].key() == Qt::Key(tecla))) {
            return i;
        }
    }
    return -1;
}

bool TfCadastro::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        QWidget *foco = QApplication::focusWidget();
        const auto *tecla = static_cast<QKeyEvent *>(event);
        // Only Alt (keypad allowed) pressed in the focused widget of this window selects a page.
        const int aba = foco && watched == foco && foco->window() == this
                                && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier
                            ? abaDaTecla(tecla->key())
                            : -1;
        if (aba >= 0) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Taken as a key of the focused control: no shortcut (and
                // so no ambiguity among the mnemonics) runs, the key press
                // comes here.
                event->accept();
                return true;
            }
            pcCadastro->setCurrentIndex(aba);
            if (pcCadastro->widget(aba) == tsLista) {
                // The grid takes the focus so its keys work at once.
                dbgLista->setFocus(Qt::ShortcutFocusReason);
            }
            return true;
        }
    }
    return TfBase::eventFilter(watched, event);
}

// Esc without modifiers in a row being edited cancels the edit and keeps the window open.
// Otherwise the window is marked as left without a choice (only when modal) before the base
// handles the key.
void TfCadastro::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        TfBase::keyPressEvent(event);
        return;
    }
    if (m_rs.state() == DataState::Edit || m_rs.state() == DataState::Insert) {
        dbgLista->descartarEdicao();
        executar([this] { m_rs.cancel(); });
        event->accept();
        return;
    }
    marcarSemEscolha(isModal());
    TfBase::keyPressEvent(event); // closes
    if (isVisible()) {
        marcarSemEscolha(false); // the user stayed at "Aplicar?"
    }
}

void TfCadastro::marcarSemEscolha(bool sem)
{
    m_semEscolha = sem;
    // Callers that read the choice through TRegistrosDeVolta see it on the
    // shared record set.
    m_rs.setProperty(SemEscolha, sem ? QVariant(true) : QVariant());
}

void TfCadastro::crescerAteCaber()
{
    // The window grows until its form and its criteria show whole (the
    // base then keeps it within the screen, where the pages scroll).
    if (QLayout *l = layout()) {
        l->activate();
    }
    QSize falta(0, 0);
    for (QWidget *conteudo : {tsFormulario, tsPesquisa}) {
        // QScrollArea::setWidget reparents the content into the viewport, so the scroll area is
        // its grandparent; a content that is not wrapped is skipped.
        const auto *area = qobject_cast<QScrollArea *>(conteudo->parentWidget() ? conteudo->parentWidget()->parentWidget()
                                                                                : nullptr);
        if (!area) {
            continue;
        }
        const QSize quer = conteudo->sizeHint().expandedTo(conteudo->minimumSizeHint());
        // The room a page has is the tab widget's size less the tab bar's height and an 8-pixel
        // allowance each way. A form wanting 800×600 in a 760×480 tab widget with a 24-pixel bar
        // has 752×448, so it lacks 48×152.
        const QSize tem = pcCadastro->size()
                          - (pcCadastro->tabBar()->isVisible() ? QSize(0, pcCadastro->tabBar()->sizeHint().height())
                                                               : QSize(0, 0))
                          - QSize(8, 8);
        falta = falta.expandedTo(quer - tem);
    }
    if (falta.width() > 0 || falta.height() > 0) {
        // Negative parts are clamped to zero, so one page that fits never shrinks the window.
        resize(size() + falta.expandedTo(QSize(0, 0)));
    }
}

void TfCadastro::showEvent(QShowEvent *event)
{
    // Sized once only, so a size the user chose later is kept.
    if (!m_dimensionada) {
        m_dimensionada = true;
        crescerAteCaber();
    }
    TfBase::showEvent(event);
    // Each showing starts with no Esc mark.
    marcarSemEscolha(false);
    // In a picker a double click chooses the row instead of editing the cell.
    dbgLista->setEditTriggers(isModal() ? dbgLista->editTriggers() & ~QAbstractItemView::DoubleClicked
                                        : dbgLista->editTriggers() | QAbstractItemView::DoubleClicked);
    // Every showing starts on the form page.
    pcCadastro->setCurrentWidget(tsFormulario);
    pBotoes->setVisible(true);
    executar([this] {
        m_rs.setIndexFieldNames(QString());
        const bool pendente = m_rs.state() == DataState::Edit || m_rs.state() == DataState::Insert || m_rs.changeCount() > 0;
        // A code passed by the caller opens only that record. Otherwise the initial statement
        // reopens the set, but not over pending changes. A closed set opens empty, or failing that
        // with its current statement and no parameters. An open set is otherwise left as it is.
        if (Codigo >= 1 && !SelectPesquisa.isEmpty()) {
            m_rs.commandText = SelectPesquisa;
            m_rs.params = {{QStringLiteral("CODIGO"), Codigo}};
            m_rs.open();
        } else if (!SelectInicial.isEmpty() && !pendente) {
            m_rs.close();
            m_rs.commandText = SelectInicial;
            m_rs.params = ParametrosIniciais;
            m_rs.open();
        } else if (!m_rs.active() && !SelectNenhum.isEmpty()) {
            // No rows wanted: the columns come from the prepared statement.
            m_rs.commandText = SelectNenhum;
            m_rs.params.clear();
            m_rs.openEmpty();
        } else if (!m_rs.active()) {
            m_rs.params.clear();
            m_rs.open();
        }
    });
}

// Ok when nothing is pending; Cancelar when there is no prompt to ask with, so pending changes
// then block.
int TfCadastro::perguntarAplicar()
{
    const DataState state = m_rs.state();
    if (state != DataState::Edit && state != DataState::Insert && m_rs.changeCount() == 0) {
        return Prompt::Ok;
    }
    if (!dm().prompt()) {
        return Prompt::Cancelar;
    }
    return dm().prompt()->mensagem(QStringLiteral("Aplicar"), QStringLiteral("Aplicar?"), Prompt::Icone::Pergunta,
                                   Prompt::Sim | Prompt::Nao | Prompt::Cancelar);
}

bool TfCadastro::resolverPendentes()
{
    return resolver(perguntarAplicar());
}

// Sim applies the changes and returns whether that worked; Nao drops them; Cancelar refuses; any
// other answer, such as Ok, lets the caller go on.
bool TfCadastro::resolver(int resposta)
{
    switch (resposta) {
    case Prompt::Sim:
        return aAplicarExecute();
    case Prompt::Nao:
        aCancelarExecute();
        return true;
    case Prompt::Cancelar:
        return false;
    default:
        return true;
    }
}

bool TfCadastro::aPesquisarExecute()
{
    // The pending row is settled first ("Aplicar?"): clearing the sort of a
    // row still being edited would post it, and a row the rules refuse would
    // stop the search with nothing asked.
    if (!resolverPendentes()) {
        return false;
    }
    return executar([this] {
        m_rs.setIndexFieldNames(QString());
        m_rs.deleteIndex(QStringLiteral("INDEX"));
    });
}

void TfCadastro::changeEvent(QEvent *event)
{
    TfBase::changeEvent(event);
    // Each time the window becomes active, its visible rows are read again, so changes made in
    // other windows show.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        relerVisiveis();
    }
}

void TfCadastro::relerVisiveis()
{
    // Only a list with nothing pending: a row being typed keeps what the user typed.
    if (!m_rs.active() || m_rs.isEmpty() || m_rs.state() != DataState::Browse || m_rs.changeCount() > 0) {
        return;
    }
    // The rows in view, from the first visible one to the last. When the grid is hidden, or the
    // bottom is below the last row, it reads up to 51 rows from the first: 30 rows give 0..29. The
    // current row is added if it is out of view.
    const int primeira = std::max(0, dbgLista->rowAt(0));
    int ultima = dbgLista->isVisible() ? dbgLista->rowAt(dbgLista->viewport()->height() - 1) : -1;
    if (ultima < 0) {
        ultima = std::min(m_rs.recordCount() - 1, primeira + 50);
    }
    QVector<RecordSet::Bookmark> linhas;
    for (int i = primeira; i <= ultima; ++i) {
        linhas << m_rs.bookmarkAt(i);
    }
    if (m_rs.recNo() >= 0 && !linhas.contains(m_rs.bookmark())) {
        linhas << m_rs.bookmark();
    }
    // Of no consequence when it fails: the rows stay as they were.
    try {
        m_rs.refreshRows(linhas);
    } catch (const Erro &) {
    }
}

// ok turns true only when applyUpdates did not throw. A failing refresh of the current row
// afterwards still returns true.
bool TfCadastro::aAplicarExecute()
{
    bool ok = false;
    executar([&] {
        m_rs.post();
        ui::CursorEspera espera;
        m_rs.applyUpdates(0);
        ok = true;
        if (!m_rs.isEmpty() && m_rs.recNo() >= 0) {
            m_rs.refreshRecord();
        }
    });
    return ok;
}

// An empty result stays on the search page with a message; any rows switch to the list.
void TfCadastro::mostrarResultadoPesquisa()
{
    if (m_rs.active() && m_rs.isEmpty()) {
        if (Prompt *p = dm().prompt()) {
            p->informacao(QStringLiteral("Pesquisar"), QStringLiteral("Nenhum registro encontrado."));
        }
        return;
    }
    pcCadastro->setCurrentWidget(tsLista);
}

void TfCadastro::focarPrimeiroCampo()
{
    // On the list, the first visible, editable column in the order shown on the current row; with
    // no current row only the focus moves.
    if (pcCadastro->currentWidget() == tsLista) {
        // The first column, in the order shown, that the user types into.
        const QHeaderView *titulos = dbgLista->horizontalHeader();
        const int linha = modelo->currentRow();
        for (int pos = 0; pos < titulos->count() && linha >= 0; ++pos) {
            const int coluna = titulos->logicalIndex(pos);
            const QModelIndex celula = modelo->index(linha, coluna);
            if (!dbgLista->isColumnHidden(coluna) && (modelo->flags(celula) & Qt::ItemIsEditable)) {
                dbgLista->setCurrentIndex(celula);
                break;
            }
        }
        dbgLista->setFocus();
        return;
    }
    if (pcCadastro->currentWidget() != tsFormulario) {
        return;
    }
    // The first control of the form, in tab order, that takes typing.
    for (QWidget *w = tsFormulario->nextInFocusChain(); w && w != tsFormulario; w = w->nextInFocusChain()) {
        if (!tsFormulario->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (const auto *e = qobject_cast<QLineEdit *>(w); e && e->isReadOnly()) {
            continue;
        }
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Drops the open cell editor, the current edit and every cached change. It is not wrapped in
// executar, so errors reach the caller.
void TfCadastro::aCancelarExecute()
{
    dbgLista->descartarEdicao();
    m_rs.cancel();
    m_rs.cancelUpdates();
    atualizarAcoes();
}

void TfCadastro::aClonarExecute()
{
    // The values are read before insert, which moves the current row to the new one.
    const int origem = m_rs.recNo();
    if (origem < 0) {
        return;
    }
    QVector<QVariant> valores(m_rs.fieldCount());
    for (int i = 0; i < m_rs.fieldCount(); ++i) {
        valores[i] = m_rs.valueAt(origem, i);
    }
    m_rs.insert();
    for (int i = 0; i < m_rs.fieldCount(); ++i) {
        Field &f = m_rs.field(i);
        // Keys, codes and the balance are the server's to give.
        const bool geradoPeloServidor = f.serverFilled && !(f.key && m_rs.objectName() == QLatin1String("cdsPermissao"));
        if (f.readOnly || f.calculated || geradoPeloServidor) {
            continue;
        }
        f.setValue(valores[i]);
    }
}

// Controls are disabled, so the grid does not redraw after each removal. They are re-enabled
// before any error is rethrown.
void TfCadastro::aDeletarTodosExecute()
{
    if (!dm().prompt()
        || dm().prompt()->mensagem(QStringLiteral("Deletar"), QStringLiteral("Deletar todos?"), Prompt::Icone::Pergunta,
                                   Prompt::Ok | Prompt::Cancelar)
               != Prompt::Ok) {
        return;
    }
    m_rs.disableControls();
    try {
        m_rs.first();
        while (!m_rs.isEmpty()) {
            m_rs.remove();
        }
    } catch (...) {
        m_rs.enableControls();
        throw;
    }
    m_rs.enableControls();
}

bool TfCadastro::perguntarFechar()
{
    // Cancelar refuses the close and forgets any stored answer; any other answer is kept for
    // podeFechar.
    const int resposta = perguntarAplicar();
    if (resposta == Prompt::Cancelar) {
        m_respostaAplicar.reset();
        return false;
    }
    m_respostaAplicar = resposta;
    return true;
}

void TfCadastro::esquecerRespostas()
{
    m_respostaAplicar.reset();
}

bool TfCadastro::podeFechar()
{
    // An answer given before (the main window asked every window first)
    // is not asked again.
    const std::optional<int> guardada = std::exchange(m_respostaAplicar, std::nullopt);
    return resolver(guardada ? *guardada : perguntarAplicar());
}

void TfCadastro::exportarPara(const QString &arquivo)
{
    ui::CursorEspera espera;
    Exportar(m_rs, arquivo);
}

void TfCadastro::exportarPara(const QString &arquivo, FormatoExportar formato)
{
    ui::CursorEspera espera;
    Exportar(m_rs, arquivo, formato);
}

void TfCadastro::aImportarExecute()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Importar"),
                                                      PastaInicialArquivos(dm().config.PastaDocumentos),
                                                      QStringLiteral("Texto (*.csv;*.txt)"));
    if (!file.isEmpty()) {
        executar([&] { importarDe(file); });
    }
}

void TfCadastro::aRelatorioExecute()
{
    // The report takes the window's title and the rows of m_rs.
    TfRelatorio janela(dm(), m_rs, windowTitle(), this);
    mostrarRelatorio(janela);
}

void TfCadastro::importarDe(const QString &arquivo)
{
    // The file's rows go into m_rs through the data module's import record set, with this window's
    // preview setting.
    ImportarArquivo(this, *dm().cdsImportar, m_rs, arquivo, previaImportacao);
}
