/*
 * Runs the sales counter: customer and payment kind on top, the grid of sale lines with an
 * optional cover panel in the middle, the amount paid with Aplicar and Cancelar below, and status
 * panels for quantity, bill, change and messages. The Venda object owns the lines' record set and
 * the sale's state; the window writes the user's input into it and listens to the set's signals to
 * refresh its actions (atualizarAcoes) and, after each post, the totals and a fresh empty line
 * (aposMudarLinhas). Codes are typed or scanned into a grid cell and Enter posts the line, so the
 * grid keeps waiting on an empty line. Calls into Venda that may fail go through executar, and
 * receipt printing is a static hook shared by every window.
 */
#include "forms/Venda.h"

#include "forms/Janelas.h"

#include "forms/Cadastro.h"
#include "forms/Catalogos.h"
#include "widgets/Controles.h"
#include "forms/Edicao.h"
#include "widgets/MDBGrid.h"

#include "data/ModuloDados.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The columns are moved to the front in this order; a name the grid lacks is skipped without
// leaving a gap.
const char *const Colunas[] = {"QUANTIDADE",  "CODIGO_BARRAS", "EDICAO_CODIGO", "PRODUTO_NOME", "TITULO_CAPA",
                               "EDICAO_CAPA", "PRECO",         "ESTOQUE",       "MINIMO"};

// The width the cover panel takes from the screen.
constexpr int LarguraCapa = 195;

} // namespace

// One hook for every sales window, empty until set elsewhere; while it is empty the receipt
// actions stay disabled and do nothing. Its bool is true for the roll receipt.
std::function<void(TfVenda &, const Venda &, bool)> &TfVenda::imprimirRecibo()
{
    static std::function<void(TfVenda &, const Venda &, bool)> imprimir;
    return imprimir;
}

// Shared flag, false until set elsewhere: while false the sheet receipt and its reprint stay
// disabled even with the hook set.
bool &TfVenda::reciboEmFolha()
{
    static bool pronto = false;
    return pronto;
}

// The order matters: the actions come first because the buttons and menus reuse them, criarCliente
// creates the window's top-level layout that the next three builders fetch and append to, and
// ligarComportamento runs last and ends by starting an empty sale.
TfVenda::TfVenda(TdmA &dm, QWidget *parent)
    : TfBase(dm, QStringLiteral("fVenda"), parent)
    , m_venda(std::make_unique<Venda>(dm))
{
    setWindowTitle(QStringLiteral("Venda"));
    criarAcoes();
    criarCliente();
    criarCapaEGrade();
    criarPagamento();
    criarBarraStatus();
    criarMenu();
    ligarComportamento();
}

// Actions
void TfVenda::criarAcoes()
{
    // Every shortcut is bound to this window, so F-keys work from any of its widgets but not from
    // another window.
    const auto acao = [this](const char *nome, const QString &texto, const QString &dica, const QKeySequence &tecla) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setToolTip(dica);
        if (!tecla.isEmpty()) {
            a->setShortcut(tecla);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    aAplicar = acao("aAplicar", QStringLiteral("&Aplicar"), QStringLiteral("Lançar venda no movimento"),
                    QKeySequence(Qt::Key_F2));
    aCancelar = acao("aCancelar", QStringLiteral("Cancelar"), QStringLiteral("Cancelar venda"), QKeySequence());
    aTotal = acao("aTotal", QStringLiteral("&Total"), QString(), QKeySequence(Qt::Key_F4));
    aListaFoco = acao("aListaFoco", QString(), QString(), QKeySequence(Qt::Key_F5));
    aCliente = acao("aCliente", QStringLiteral("F3"), QStringLiteral("Cliente"), QKeySequence(Qt::Key_F3));
    aEdicao = acao("aEdicao", QStringLiteral("Edição..."), QString(), QKeySequence(Qt::Key_F7));
    aRecibo = acao("aRecibo", QStringLiteral("Recibo"), QString(), QKeySequence(Qt::Key_F11));
    aReciboBobina = acao("aReciboBobina", QStringLiteral("Recibo Bobina"), QString(), QKeySequence(Qt::Key_F12));
    aReimprimir = acao("aReimprimir", QStringLiteral("Reimprimir último recibo"),
                       QStringLiteral("O recibo em folha da última venda aplicada"), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    aReimprimirBobina = acao("aReimprimirBobina", QStringLiteral("Reimprimir último recibo bobina"),
                             QStringLiteral("O recibo bobina da última venda aplicada"),
                             QKeySequence(Qt::SHIFT | Qt::Key_F12));
    aEstoque = acao("aEstoque", QStringLiteral("Estoque"), QString(), QKeySequence());
    aPintarVenda = acao("aPintarVenda", QStringLiteral("Pintar Venda"), QString(), QKeySequence());
    aCapa = acao("aCapa", QStringLiteral("Capa"), QString(), QKeySequence());
    for (QAction *a : {aEstoque, aPintarVenda, aCapa}) {
        a->setCheckable(true);
    }
    // Estoque and Pintar Venda start checked and Capa unchecked; showEvent applies these states to
    // the sale and the grid.
    aEstoque->setChecked(true);
    aPintarVenda->setChecked(true);
    // Esc clears the sale from anywhere in the window, also from the grid,
    // after asking when it has lines; with nothing to clear it does nothing
    // (it never closes the counter).
    auto *esc = acao("aEsc", QString(), QString(), QKeySequence(Qt::Key_Escape));
    connect(esc, &QAction::triggered, this, [this] {
        // The check on aCancelar skips the question when there is nothing to clear;
        // confirmarDescarte itself asks only when lines would be lost.
        if (aCancelar->isEnabled() && confirmarDescarte(QStringLiteral("Cancelar a venda em andamento?"))) {
            aCancelar->trigger();
        }
    });
}

// Top: customer and payment kind
void TfVenda::criarCliente()
{
    // This layout becomes the window's layout; the later builders fetch it back through layout().
    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    auto *rotuloCliente = new QLabel(QStringLiteral("&Cliente"), this);
    eClienteCodigo = new QLineEdit(this);
    eClienteCodigo->setObjectName(QStringLiteral("eClienteCodigo"));
    eClienteCodigo->setMaxLength(10);
    eClienteCodigo->setToolTip(QStringLiteral("Código do cliente"));
    TfBase::somenteDigitos(eClienteCodigo);
    eClienteNome = new QLineEdit(this);
    eClienteNome->setObjectName(QStringLiteral("eClienteNome"));
    eClienteNome->setMaxLength(30);
    eClienteNome->setToolTip(QStringLiteral("Nome do cliente"));
    rotuloCliente->setBuddy(eClienteCodigo);
    lCredito = new QLabel(this);
    lCredito->setObjectName(QStringLiteral("lCredito"));
    lCredito->setToolTip(QStringLiteral("Limite e saldo do cliente"));
    auto *bCliente = new QToolButton(this);
    bCliente->setObjectName(QStringLiteral("sbtCliente"));
    bCliente->setDefaultAction(aCliente);
    // The button takes no focus, so clicking it does not pull the focus out of an edit and trigger
    // its editingFinished.
    bCliente->setFocusPolicy(Qt::NoFocus);
    auto *caixaCliente = new QVBoxLayout;
    caixaCliente->addWidget(rotuloCliente);
    auto *linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(eClienteCodigo, 1);
    linhaCliente->addWidget(eClienteNome, 3);
    linhaCliente->addWidget(bCliente);
    caixaCliente->addLayout(linhaCliente);
    caixaCliente->addWidget(lCredito);
    caixaCliente->addStretch();
    topo->addLayout(caixaCliente, 1);
    rgHistorico = new TRadioGroup(QStringLiteral("&Histórico"), this);
    rgHistorico->setObjectName(QStringLiteral("rgHistorico"));
    rgHistorico->setToolTip(QStringLiteral("Selecione o histórico da venda"));
    rgHistorico->setColunas(2);
    rgHistorico->setItems(Venda::Historicos());
    // The first payment kind is selected; the changed signal stores index + 1, so index 0 is
    // historico 1.
    rgHistorico->setItemIndex(0);
    topo->addWidget(rgHistorico);
    layout->addLayout(topo);
}

// Middle: cover and grid
void TfVenda::criarCapaEGrade()
{
    RecordSet &rs = m_venda->linhas();
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    spCapa = new QSplitter(Qt::Horizontal, this);
    spCapa->setObjectName(QStringLiteral("spCapa"));
    iCapa = new QLabel(spCapa);
    iCapa->setObjectName(QStringLiteral("iCapa"));
    iCapa->setAlignment(Qt::AlignCenter);
    // The label is at least 175 px wide, the width the cover image is scaled to in atualizarCapa.
    iCapa->setMinimumWidth(LarguraCapa - 20);
    iCapa->hide();
    dbgVenda = new TMDBGrid(spCapa);
    dbgVenda->setObjectName(QStringLiteral("dbgVenda"));
    dbgVenda->setRecordSet(&rs);
    dbgVenda->setPrompt(dm().prompt());
    dbgVenda->setToolTip(QStringLiteral("Informar código barras, código edição, nome produto ou título capa\n"
                                        "Ctrl Delete para deletar um registro\nF5 para selecionar a grade"));
    // A scanner types into the cell at once.
    dbgVenda->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                              | QAbstractItemView::EditKeyPressed);
    // Every column in sight at the window's size on a small shop screen,
    // the names wide enough to tell two titles apart, the numbers just wide
    // enough for their digits.
    const int digito = dbgVenda->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Digits size the numeric columns and the average letter the text columns.
    const int letra = dbgVenda->fontMetrics().averageCharWidth();
    int posicao = 0;
    for (const char *n : Colunas) {
        const int c = dbgVenda->colunaDoCampo(QString::fromLatin1(n));
        if (c >= 0) {
            dbgVenda->moverColuna(c, posicao++);
        }
    }
    // Example: with a 7 px digit, CODIGO_BARRAS asks for 15 × 7 = 105 px.
    const std::pair<const char *, int> larguras[] = {
        {"QUANTIDADE", 5 * digito},   {"CODIGO_BARRAS", 15 * digito}, {"EDICAO_CODIGO", 7 * digito},
        {"PRODUTO_NOME", 28 * letra}, {"TITULO_CAPA", 22 * letra},    {"EDICAO_CAPA", 7 * digito},
        {"PRECO", 8 * digito},        {"ESTOQUE", 7 * digito},        {"MINIMO", 7 * digito}};
    // Never narrower than the column's title.
    const QFontMetrics titulos(dbgVenda->horizontalHeader()->font());
    for (const auto &[n, largura] : larguras) {
        if (const int c = dbgVenda->colunaDoCampo(QString::fromLatin1(n)); c >= 0) {
            const Field *f = dbgVenda->campoDaColuna(c);
            const int titulo = f ? titulos.horizontalAdvance(f->displayLabel) : 0;
            // Continuing the example: against a 90 px title, the column gets max(105, 90) + 14 =
            // 119 px of width, the 14 leaving room for the cell's margins.
            dbgVenda->setLarguraColuna(c, std::max(largura, titulo) + 14);
        }
    }
    // The grid, second in the splitter, takes any extra width; the cover keeps its own.
    spCapa->setStretchFactor(1, 1);
    layout->addWidget(spCapa, 1);
}

// Bottom: amount paid and the buttons
void TfVenda::criarPagamento()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    auto *base = new QHBoxLayout;
    base->addStretch();
    auto *rotuloTotal = new QLabel(QStringLiteral("&Total"), this);
    eTotal = new QLineEdit(this);
    eTotal->setObjectName(QStringLiteral("eTotal"));
    eTotal->setMaxLength(20);
    eTotal->setToolTip(QStringLiteral("Total pago pelo cliente (F4)"));
    eTotal->setPlaceholderText(QStringLiteral("pago pelo cliente"));
    eTotal->setAlignment(Qt::AlignRight);
    QFont grande = eTotal->font();
    // The amount paid is shown at twice the normal point size, and its label matches it.
    grande.setPointSize(grande.pointSize() * 2);
    eTotal->setFont(grande);
    rotuloTotal->setFont(grande);
    rotuloTotal->setBuddy(eTotal);
    // The filter selects the whole amount on a click and keeps letters out of it.
    eTotal->installEventFilter(this);
    bAplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    bAplicar->setObjectName(QStringLiteral("bAplicar"));
    bAplicar->setToolTip(aAplicar->toolTip());
    bCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    bCancelar->setToolTip(aCancelar->toolTip());
    for (QPushButton *b : {bAplicar, bCancelar}) {
        // Neither button is auto-default, so Enter in an edit does not click Aplicar or Cancelar.
        b->setAutoDefault(false);
    }
    base->addWidget(rotuloTotal);
    base->addWidget(eTotal);
    base->addWidget(bAplicar);
    base->addWidget(bCancelar);
    layout->addLayout(base);
}

// Status bar
void TfVenda::criarBarraStatus()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    sbVenda = new QStatusBar(this);
    sbVenda->setObjectName(QStringLiteral("sbVenda"));
    sbVenda->setSizeGripEnabled(false);
    sbVenda->setToolTip(QStringLiteral("Quantidade\nConta\nTroco\nMensagem"));
    QFont painel = sbVenda->font();
    // Integer arithmetic: a 9 pt font becomes 13 pt.
    painel.setPointSize(painel.pointSize() * 3 / 2);
    painel.setBold(true);
    const auto novoPainel = [this, &painel](const char *nome, int esticar) {
        auto *l = new QLabel(sbVenda);
        l->setObjectName(QString::fromLatin1(nome));
        l->setFont(painel);
        // Framed panels with room inside: "Qtde" and "Conta" never run
        // together, however narrow the window.
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setContentsMargins(6, 0, 6, 0);
        // Stretch factors 1, 2, 2 and 4 share the bar's width among quantity, bill, change and
        // message.
        sbVenda->addWidget(l, esticar);
        return l;
    };
    pQtde = novoPainel("pQtde", 1);
    pConta = novoPainel("pConta", 2);
    pTroco = novoPainel("pTroco", 2);
    pMensagem = novoPainel("pMensagem", 4);
    // A click on the status bar clears the message, see eventFilter.
    sbVenda->installEventFilter(this);
    layout->addWidget(sbVenda);
}

// Context menu
void TfVenda::criarMenu()
{
    auto *menu = new QMenu(this);
    for (QAction *a : {aEstoque, aPintarVenda, aCapa, aEdicao}) {
        menu->addAction(a);
    }
    menu->addSeparator();
    menu->addAction(aRecibo);
    menu->addAction(aReciboBobina);
    menu->addAction(aReimprimir);
    menu->addAction(aReimprimirBobina);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // One menu serves the window and the grid; the grid's position is mapped from its viewport,
    // where an item view reports the requested point.
    connect(this, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &p) { menu->popup(mapToGlobal(p)); });
    dbgVenda->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgVenda, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(dbgVenda->viewport()->mapToGlobal(p)); });
}

// Behaviour
void TfVenda::ligarComportamento()
{
    RecordSet &rs = m_venda->linhas();
    mostrarModal = [](TfCadastro &w) { w.exec(); };
    // Warnings from the sale show in the message panel with a beep.
    m_venda->aviso = [this](const QString &texto) {
        mensagem(texto);
        QApplication::beep();
    };
    m_venda->gravando = [this](int, const QString &texto) {
        mensagem(texto);
        // repaint draws the panel at once, so the text is seen while the save is still running,
        // before control returns to the event loop.
        pMensagem->repaint();
    };
    connect(aEstoque, &QAction::toggled, this, [this](bool ligado) { m_venda->estoque = ligado; });
    connect(aPintarVenda, &QAction::toggled, this, [this](bool ligado) { pintarVenda(ligado); });
    connect(aCapa, &QAction::toggled, this, [this](bool ligado) { mostrarCapa(ligado); });
    connect(aAplicar, &QAction::triggered, this, [this] { aAplicarExecute(); });
    connect(aCancelar, &QAction::triggered, this, [this] { aCancelarExecute(); });
    connect(bAplicar, &QPushButton::clicked, aAplicar, &QAction::trigger);
    connect(bCancelar, &QPushButton::clicked, aCancelar, &QAction::trigger);
    connect(aTotal, &QAction::triggered, this, [this] {
        eTotal->setFocus(Qt::ShortcutFocusReason);
        eTotal->selectAll();
    });
    connect(aListaFoco, &QAction::triggered, this, [this] { focarLeitura(); });
    connect(aCliente, &QAction::triggered, this, [this] { escolherCliente(); });
    connect(aEdicao, &QAction::triggered, this, [this] { escolherEdicao(); });
    // Ctrl+F2 pastes the customers set's current row only while a customer edit has the focus and
    // clienteDe accepts it.
    connect(aColar, &QAction::triggered, this, [this] {
        QWidget *foco = focusWidget();
        if ((foco == eClienteCodigo || foco == eClienteNome) && m_venda->clienteDe(*this->dm().cdsCliente)) {
            mostrarCliente();
            atualizarAcoes();
        }
    });
    // The same two lambdas are wired for the sheet (false) and the roll (true) receipt.
    for (bool bobina : {false, true}) {
        connect(bobina ? aReciboBobina : aRecibo, &QAction::triggered, this, [this, bobina] {
            if (imprimirRecibo()) {
                executar([&] { imprimirRecibo()(*this, *m_venda, bobina); });
            }
        });
        connect(bobina ? aReimprimirBobina : aReimprimir, &QAction::triggered, this, [this, bobina] {
            // Reprinting uses ultima(), the last applied sale, not the one on screen; the focus
            // goes back to the grid either way.
            if (imprimirRecibo() && m_venda->ultima()) {
                executar([&] { imprimirRecibo()(*this, *m_venda->ultima(), bobina); });
            }
            focarLeitura();
        });
    }
    connect(rgHistorico, &TRadioGroup::changed, this, [this](int i) {
        m_venda->historico = i + 1;
        atualizarAcoes();
    });
    connect(eClienteCodigo, &QLineEdit::editingFinished, this, [this] {
        // Unchanged text skips the lookup, e.g. tabbing through an edit that still shows the
        // current customer's code.
        if (eClienteCodigo->text() == QString::number(m_venda->cliente.codigo)) {
            return;
        }
        // On failure the focus stays in the edit, still holding what was typed.
        if (!executar([this] { m_venda->clientePorCodigo(eClienteCodigo->text()); })) {
            eClienteCodigo->setFocus();
            return;
        }
        mostrarCliente();
        voltarAoLeitor();
    });
    connect(eClienteNome, &QLineEdit::editingFinished, this, [this] {
        if (eClienteNome->text() == m_venda->cliente.nome) {
            return;
        }
        if (!executar([this] { m_venda->clientePorNome(eClienteNome->text()); })) {
            eClienteNome->setFocus();
            return;
        }
        mostrarCliente();
        voltarAoLeitor();
    });
    connect(eTotal, &QLineEdit::editingFinished, this, [this] { lerTotal(); });
    // The amount counts as it is typed: "Aplicar" of a payment is ready
    // without leaving the edit.
    connect(eTotal, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // Dots are dropped as thousand separators before parsing, so "1.234,50" is read as
        // "1234,50"; text that does not parse counts as zero.
        m_venda->total = fmt::lerMoeda(QString(texto).remove(u'.')).value_or(Currency());
        atualizarAcoes();
    });

    // A line is kept when Enter ends the typing in a cell (the scanner ends
    // every code with it): the edition found makes the line, and a new one
    // waits for the next code.
    connect(dbgVenda->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint dica) {
                // Only the submit hint posts; the post is queued to run after the view has
                // finished closing the editor.
                if (dica == QAbstractItemDelegate::SubmitModelCache) {
                    QTimer::singleShot(0, this, [this] {
                        RecordSet &r = m_venda->linhas();
                        if (r.state() != DataState::Browse) {
                            executar([&r] { r.post(); });
                        }
                    });
                }
            });
    dbgVenda->installEventFilter(this);
    // Ctrl+Delete in the grid cancels an open line, or else removes the current line and merges
    // the change log so the removal is not left pending; then the totals are redone and an empty
    // line appended.
    auto *excluir = new QAction(this);
    excluir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    excluir->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dbgVenda->addAction(excluir);
    connect(excluir, &QAction::triggered, this, [this] {
        RecordSet &r = m_venda->linhas();
        executar([&r] {
            if (r.state() != DataState::Browse) {
                r.cancel();
            } else if (!r.isEmpty()) {
                r.remove();
                r.mergeChangeLog();
            }
        });
        aposMudarLinhas();
    });
    // The refresh is queued so it runs after post has returned, since it appends the next line to
    // the same set.
    rs.afterPost = [this](RecordSet &) { QTimer::singleShot(0, this, [this] { aposMudarLinhas(); }); };
    connect(&rs, &RecordSet::currentChanged, this, [this] { atualizarCapa(); });
    connect(&rs, &RecordSet::stateChanged, this, [this] { atualizarAcoes(); });
    connect(&rs, &RecordSet::layoutReset, this, [this] { atualizarAcoes(); });
    connect(&rs, &RecordSet::rowInserted, this, [this] { atualizarAcoes(); });
    connect(&rs, &RecordSet::rowRemoved, this, [this] { atualizarAcoes(); });
    connect(&rs, &RecordSet::fieldChanged, this, [this] { atualizarAcoes(); });

    resize(1080, 600);
    // The window starts on an empty sale with one empty line.
    aCancelarExecute();
}

// Members are destroyed after this body, so deleting dbgVenda here stops the grid before m_venda
// takes the record set with it.
TfVenda::~TfVenda()
{
    // The grid goes before the sale whose lines it shows.
    delete dbgVenda;
}

// Returns true only when the work ended without an Erro. ErroSilencioso gives false with no
// message; any other Erro shows its text when a prompt exists. Exceptions of other types pass
// through. The actions are refreshed on both paths that return.
bool TfVenda::executar(const std::function<void()> &trabalho)
{
    try {
        trabalho();
    } catch (const ErroSilencioso &) {
        atualizarAcoes();
        return false;
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
        atualizarAcoes();
        return false;
    }
    atualizarAcoes();
    return true;
}

void TfVenda::mensagem(const QString &texto)
{
    pMensagem->setText(texto);
}

void TfVenda::mostrarCliente()
{
    const Venda::Cliente &c = m_venda->cliente;
    eClienteCodigo->setText(QString::number(c.codigo));
    eClienteNome->setText(c.nome);
    eClienteNome->setCursorPosition(0);
    // Customers with an id of 1 or less get an empty credit label.
    lCredito->setText(
        c.id > 1
            ? QStringLiteral("Limite %1   Saldo %2").arg(fmt::numero(u",##0.00", c.limite), fmt::numero(u",##0.00", c.saldo))
            : QString());
    atualizarAcoes();
}

void TfVenda::voltarAoLeitor()
{
    // After the Enter that chose it has been handled (it would move the
    // focus on): the next scan goes into the grid, not into the name.
    QTimer::singleShot(0, this, [this] { focarLeitura(); });
}

bool TfVenda::confirmarDescarte(const QString &pergunta)
{
    const RecordSet &rs = m_venda->linhas();
    // An open line counts only with a positive EDICAO_CODIGO: the empty line waiting for a code
    // holds nothing to lose.
    const bool linhaAberta = rs.active() && rs.state() != DataState::Browse
                             && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0;
    // Nothing to lose: true without asking.
    if (rs.isEmpty() && !linhaAberta) {
        return true;
    }
    // Without a prompt the answer is false; otherwise only Sim counts as yes.
    return dm().prompt()
           && dm().prompt()->mensagem(QStringLiteral("Venda"),
                                      pergunta
                                          + QStringLiteral("\n\n%1 itens, conta %2.")
                                                .arg(m_venda->quantidade())
                                                .arg(fmt::numero(u",##0.00", m_venda->conta())),
                                      Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao)
                  == Prompt::Sim;
}

bool TfVenda::perguntarFechar()
{
    // The yes is remembered so podeFechar can close without asking again; esquecerRespostas drops
    // it.
    m_descarteAceito = confirmarDescarte(QStringLiteral("Fechar a janela e cancelar a venda em andamento?"));
    return m_descarteAceito;
}

void TfVenda::esquecerRespostas()
{
    m_descarteAceito = false;
}

bool TfVenda::podeFechar()
{
    // std::exchange clears the remembered yes as it reads it: it counts for one close only.
    if (std::exchange(m_descarteAceito, false)) {
        return true;
    }
    if (!confirmarDescarte(QStringLiteral("Fechar a janela e cancelar a venda em andamento?"))) {
        focarLeitura();
        return false;
    }
    return true;
}

void TfVenda::focarLeitura()
{
    RecordSet &rs = m_venda->linhas();
    const int coluna = dbgVenda->colunaDoCampo(QStringLiteral("CODIGO_BARRAS"));
    // While a line is being inserted its row is insertPosition(); otherwise it is the current
    // record.
    const int linha = rs.state() == DataState::Insert ? rs.insertPosition() : rs.recNo();
    dbgVenda->setFocus(Qt::OtherFocusReason);
    // With no barcode column or no row, only the focus moves.
    if (coluna >= 0 && linha >= 0) {
        dbgVenda->setCurrentIndex(dbgVenda->modelo()->index(linha, coluna));
    }
}

void TfVenda::aposMudarLinhas()
{
    RecordSet &rs = m_venda->linhas();
    pQtde->setText(fmt::numero(u",##0", m_venda->quantidade()));
    pConta->setText(QStringLiteral("Conta ") + fmt::numero(u",##0.00", m_venda->conta()));
    mensagem(QString());
    calcularTroco();
    // The cover is taken from the current line only when lines exist and none is open.
    if (!rs.isEmpty() && rs.state() == DataState::Browse) {
        m_capa = rs.fieldByName(QStringLiteral("CAPA")).asString();
        // Selling beyond the copies in stock is told as the line is read.
        if (const int alem = m_venda->alemDoEstoque(); alem > 0) {
            // A negative stock is shown as 0.
            const int estoque = std::max(0, rs.fieldByName(QStringLiteral("ESTOQUE")).asInteger());
            mensagem(QStringLiteral("Acima do estoque: %1 %2 (estoque %3)")
                         .arg(rs.fieldByName(QStringLiteral("PRODUTO_NOME")).asString(),
                              rs.fieldByName(QStringLiteral("EDICAO_CAPA")).asString())
                         .arg(estoque)
                         .simplified());
            QApplication::beep();
        }
    }
    // The grid always waits with an empty line for the next code.
    if (rs.state() == DataState::Browse) {
        executar([&rs] { rs.append(); });
    }
    focarLeitura();
    atualizarAcoes();
}

void TfVenda::lerTotal()
{
    QString texto = eTotal->text();
    // Parsed as in textEdited, then written back in the ",##0.00" pattern; an empty edit stays
    // empty instead of showing zero.
    texto.remove(u'.');
    m_venda->total = fmt::lerMoeda(texto).value_or(Currency());
    eTotal->setText(texto.trimmed().isEmpty() ? QString() : fmt::numero(u",##0.00", m_venda->total));
    calcularTroco();
    atualizarAcoes();
    focarLeitura();
}

void TfVenda::calcularTroco()
{
    const Currency troco = m_venda->troco();
    // A non-negative result is shown as change, a negative one as the amount still missing.
    if (troco >= Currency()) {
        pTroco->setText(QStringLiteral("Troco ") + fmt::numero(u",0.00", troco));
    } else {
        pTroco->setText(QStringLiteral("Falta ") + fmt::numero(u",0.00", troco));
    }
    // With no lines the bill panel shows the typed amount and the change panel only its caption.
    if (m_venda->linhas().isEmpty()) {
        pConta->setText(QStringLiteral("Conta ") + eTotal->text());
        pTroco->setText(QStringLiteral("Troco"));
    }
}

void TfVenda::atualizarAcoes()
{
    const RecordSet &rs = m_venda->linhas();
    const bool linhaAberta = rs.state() != DataState::Browse && rs.active()
                             && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0;
    // F2 stays live: a code still being typed in a cell is only read when
    // the key is pressed; the button shows whether there is a sale to apply.
    bAplicar->setEnabled(m_venda->podeAplicar() || linhaAberta);
    // Cancel is enabled whenever anything differs from a fresh sale: lines, an open line, an
    // amount paid, a customer id above 1 or a payment kind other than 1.
    aCancelar->setEnabled(!rs.isEmpty() || linhaAberta || m_venda->total > Currency() || m_venda->cliente.id > 1
                          || m_venda->historico != 1);
    bCancelar->setEnabled(aCancelar->isEnabled());
    // A receipt needs the hook and either lines or an amount; the sheet receipt also needs
    // reciboEmFolha.
    const bool recibo = imprimirRecibo() && (!rs.isEmpty() || m_venda->total > Currency());
    aRecibo->setEnabled(recibo && reciboEmFolha());
    aReciboBobina->setEnabled(recibo);
    const bool ultimo = imprimirRecibo() && m_venda->ultima();
    aReimprimir->setEnabled(ultimo && reciboEmFolha());
    aReimprimirBobina->setEnabled(ultimo);
}

void TfVenda::aAplicarExecute()
{
    // A code still being typed in a cell counts as read (its line joins the
    // sale, for the seller to see the new total first).
    dbgVenda->confirmarEdicao();
    atualizarAcoes();
    if (!bAplicar->isEnabled()) {
        return;
    }
    Venda::Resultado r = Venda::Resultado::Desistiu;
    // When executar fails, its message has been shown and nothing else changes.
    if (!executar([&] { r = m_venda->aplicar(dm().prompt()); })) {
        return;
    }
    switch (r) {
    case Venda::Resultado::Aplicada:
        // The sale is cleared first, then the panels are overwritten with the last sale's figures;
        // the next refresh after a posted line replaces them.
        aCancelarExecute();
        // The sale just written stays on screen until the next code is read:
        // the clerk still has the change to give.
        if (const Venda *u = m_venda->ultima()) {
            pQtde->setText(fmt::numero(u",##0", u->quantidade()));
            pConta->setText(QStringLiteral("Conta ") + fmt::numero(u",##0.00", u->conta()));
            pTroco->setText(u->total > Currency() ? QStringLiteral("Troco ") + fmt::numero(u",0.00", u->troco())
                                                  : QStringLiteral("Troco"));
            mensagem(u->total > Currency() ? QStringLiteral("Venda aplicada. Pago ") + fmt::numero(u",##0.00", u->total)
                                           : QStringLiteral("Venda aplicada"));
        }
        break;
    case Venda::Resultado::Conferir:
        // After the totals the posted line brings (shown once it is kept).
        QTimer::singleShot(0, this, [this] { mensagem(QStringLiteral("Confira o total e aplique")); });
        break;
    case Venda::Resultado::Desistiu:
        focarLeitura();
        break;
    }
}

void TfVenda::aCancelarExecute()
{
    // Any cell still being typed is dropped before the lines are cleared.
    dbgVenda->descartarEdicao();
    m_venda->limpar();
    rgHistorico->setItemIndex(0);
    mostrarCliente();
    eTotal->clear();
    pQtde->setText(QStringLiteral("Qtde"));
    pConta->setText(QStringLiteral("Conta"));
    pTroco->setText(QStringLiteral("Troco"));
    mensagem(QStringLiteral("Mensagem"));
    m_capa.clear();
    iCapa->clear();
    RecordSet &rs = m_venda->linhas();
    // The new sale starts with an empty line for the first code.
    executar([&rs] { rs.append(); });
    focarLeitura();
    atualizarAcoes();
}

void TfVenda::escolherCliente()
{
    std::unique_ptr<TfCadastro> janela(criarCadastro(QStringLiteral("fCliente"), dm()));
    // With no customers window created nothing happens, not even the return of the focus to the
    // grid.
    if (!janela) {
        return;
    }
    // The customers' list is the customers window's: it is put back once
    // the choice is read.
    const TRegistrosDeVolta volta(janela->registros());
    // The window opens on the typed code, 0 when the edit is empty.
    janela->Codigo = eClienteCodigo->text().toInt();
    mostrarModal(*janela);
    janela.reset();
    // Only a choice made in the window changes the customer, looked up by its code just like a
    // typed one.
    if (const auto escolha = volta.escolha()) {
        if (executar([&] { m_venda->clientePorCodigo(QString::number(escolha->codigo)); })) {
            mostrarCliente();
        }
    }
    voltarAoLeitor();
}

void TfVenda::escolherEdicao()
{
    RecordSet &rs = m_venda->linhas();
    // The edition the last scan found only without stock: sold as it is.
    if (const int semEstoque = m_venda->edicaoSemEstoque();
        semEstoque > 0 && rs.active() && rs.state() == DataState::Insert
        && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() < 1) {
        if (!executar([&] {
                // A refused code throws ErroSilencioso, so executar fails with no message and the
                // focus returns to the grid.
                if (!m_venda->edicaoDoCodigo(semEstoque)) {
                    throw ErroSilencioso();
                }
                rs.post();
            })) {
            focarLeitura();
        }
        return;
    }
    std::unique_ptr<TfEdicao> janela(new TfEdicao(dm()));
    // The editions' list is the editions window's: it is put back once the
    // choice is read.
    const TRegistrosDeVolta volta(janela->registros());
    // The open line's edition, or 0 when the set is not active.
    const int codigo = rs.active() ? rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() : 0;
    janela->Codigo = codigo;
    // The editions in stock of a product whose own code was just scanned
    // are shown as a list; else a line's edition in its form, the editions
    // window's list, or the search when it has none.
    const auto lista = codigo < 1 ? m_venda->edicoesParaEscolher() : std::nullopt;
    if (lista) {
        janela->SelectInicial = lista->sql;
        janela->ParametrosIniciais = lista->params;
    }
    const RecordSet &edicoes = janela->registros();
    // The list when a product's editions are given; else the search when the window has no
    // editions loaded; else the list when the line has no edition; else the form on the line's
    // edition.
    QWidget *aba = lista                                    ? janela->tsLista
                   : !edicoes.active() || edicoes.isEmpty() ? janela->tsPesquisa
                   : codigo < 1                             ? janela->tsLista
                                                            : janela->tsFormulario;
    TfEdicao *w = janela.get();
    // Queued with the window as context, so it runs inside the modal loop once the window is up
    // and is dropped if the window is already gone.
    QTimer::singleShot(0, w, [w, aba] { w->pcCadastro->setCurrentWidget(aba); });
    mostrarModal(*janela);
    janela.reset();
    const auto escolha = volta.escolha();
    if (executar([&] {
            // No choice, or a code the sale refuses, ends silently with the focus back in the
            // grid.
            if (!escolha || !m_venda->edicaoDoCodigo(escolha->codigo)) {
                throw ErroSilencioso();
            }
            rs.post();
        })) {
        return;
    }
    focarLeitura();
}

bool TfVenda::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sbVenda && event->type() == QEvent::MouseButtonPress) {
        mensagem(QString());
    } else if (watched == eTotal && event->type() == QEvent::MouseButtonRelease) {
        eTotal->selectAll();
    } else if (watched == eTotal && event->type() == QEvent::KeyPress) {
        // Only digits and the comma are typed into the amount paid.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const QString t = tecla->text();
        const bool imprimivel = !t.isEmpty() && t.at(0).isPrint();
        // Example: "a" and "-" are swallowed while "5" and "," pass; Ctrl shortcuts such as Ctrl+V
        // pass, and so do Backspace and the arrows, whose text is empty or not printable.
        if (imprimivel && !(t.at(0).isDigit() || t == u",") && !(tecla->modifiers() & Qt::ControlModifier)) {
            return true;
        }
    } else if (watched == dbgVenda && event->type() == QEvent::KeyPress) {
        // Enter or Tab on a line (not in a cell being typed) keeps it.
        const auto *tecla = static_cast<QKeyEvent *>(event);
        RecordSet &rs = m_venda->linhas();
        // Enter, Return or Tab on an open line with a positive edition posts it and is consumed,
        // so Tab does not move the focus; on an empty line the key goes on as usual.
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->key() == Qt::Key_Tab)
            && rs.state() != DataState::Browse && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0) {
            executar([&rs] { rs.post(); });
            return true;
        }
    }
    return TfBase::eventFilter(watched, event);
}

void TfVenda::pintarVenda(bool ligado)
{
    TMDBGrid *grade = dbgVenda;
    // The lambda holds ligado by value, so each toggle installs a new drawer for the new state.
    grade->setDesenhoCelula([grade, ligado](QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice) {
        const Field *f = grade->campoDaColuna(indice.column());
        RecordSet *rs = grade->recordSet();
        // Cells with no field or set, selected cells and the current cell are left untouched by
        // this drawer.
        if (!f || !rs || (opcao.state & QStyle::State_Selected) || indice == grade->currentIndex()) {
            return;
        }
        QStyleOptionViewItem o(opcao);
        if (f->readOnly) {
            o.backgroundBrush = CorInformacao();
        }
        if (ligado) {
            const auto valor = [&](const char *n) {
                return rs->valueAt(indice.row(), rs->fieldByName(QString::fromLatin1(n)).index()).toInt();
            };
            const int estoque = valor("ESTOQUE");
            const int quantidade = valor("QUANTIDADE");
            // Example: stock 3 and quantity 5 give the first colour, 5 and 5 the second, stock 8
            // with quantity 5 and minimum 4 (8 − 5 = 3 < 4) the third; any other case keeps the
            // default text colour.
            if (estoque < quantidade) {
                o.palette.setColor(QPalette::Text, QColor(210, 105, 30));
            } else if (estoque == quantidade) {
                o.palette.setColor(QPalette::Text, QColor(0, 0, 255));
            } else if (estoque - quantidade < valor("MINIMO")) {
                o.palette.setColor(QPalette::Text, QColor(0, 100, 0));
            }
        }
        // Cells that are not read-only get the palette's base colour behind them.
        if (o.backgroundBrush.style() == Qt::NoBrush) {
            o.backgroundBrush = o.palette.base();
        }
        grade->desenharCelulaPadrao(painter, o, indice);
    });
}

void TfVenda::mostrarCapa(bool ligado)
{
    // Nothing to do when the panel already matches and the window is shown; while the window is
    // hidden the panel state is set without resizing.
    if (iCapa->isVisible() == ligado && isVisible()) {
        return;
    }
    iCapa->setVisible(ligado);
    if (!isMaximized() && isVisible()) {
        // The window grows or shrinks by the cover's width so the grid keeps its own; a maximized
        // window keeps its size.
        resize(width() + (ligado ? LarguraCapa : -LarguraCapa), height());
    }
    atualizarCapa();
}

void TfVenda::atualizarCapa()
{
    // With the cover off nothing is loaded.
    if (!aCapa->isChecked()) {
        return;
    }
    const RecordSet &rs = m_venda->linhas();
    // Only a line with a positive edition replaces the name, so an empty line keeps the last cover
    // on screen.
    if (rs.active() && rs.fieldByName(QStringLiteral("EDICAO_CODIGO")).asInteger() > 0) {
        m_capa = rs.fieldByName(QStringLiteral("CAPA")).asString();
    }
    // The image is the cover name plus ".jpg" in the configured cover folder; an empty name or a
    // missing file clears the panel.
    const QString arquivo = QDir(dm().config.PastaCapa).filePath(m_capa + QStringLiteral(".jpg"));
    if (!m_capa.isEmpty() && QFile::exists(arquivo)) {
        iCapa->setPixmap(QPixmap(arquivo).scaledToWidth(LarguraCapa - 20, Qt::SmoothTransformation));
    } else {
        iCapa->clear();
    }
}

void TfVenda::showEvent(QShowEvent *event)
{
    TfBase::showEvent(event);
    // The marks bring back the user's choices of the check items; every sale
    // starts paid in cash.
    rgHistorico->setItemIndex(0);
    m_venda->historico = 1;
    m_venda->estoque = aEstoque->isChecked();
    pintarVenda(aPintarVenda->isChecked());
    // A checked cover is shown on the first show, widening the window as mostrarCapa does.
    if (aCapa->isChecked() && !iCapa->isVisible()) {
        iCapa->show();
        if (!isMaximized()) {
            resize(width() + LarguraCapa, height());
        }
        atualizarCapa();
    }
    // Queued so the grid gets the focus after the window has finished showing.
    QTimer::singleShot(0, this, [this] { focarLeitura(); });
}
