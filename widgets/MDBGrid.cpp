/*
 * A QTableView over a RecordSet through a RecordSetModel it owns. The view's current cell and the
 * set's current row follow each other both ways. Column widths, visibility and order are kept by
 * field name across model resets and stored in QSettings as a layout string. Title clicks, read
 * with the keys held through teclado, sort by rebuilding a named index on the set, copy or paste a
 * column position, write one value into every row, hide a column, or save or delete the layout. A
 * header subclass colours titles by sort direction; a delegate paints the current row and then a
 * window-supplied hook.
 */
#include "widgets/MDBGrid.h"

#include "base/Erro.h"
#include "dataset/Field.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"
#include "widgets/CaixaMensagem.h"
#include "base/Formatos.h"
#include "widgets/Teclado.h"

#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSettings>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

#include <optional>

namespace {

// Prefix of every grid's layout key in the settings.
const QString GrupoLayout = QStringLiteral("Grade/");

QSettings configuracoes()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

QString nomeExibido(const Field &f)
{
    return f.displayLabel.isEmpty() ? f.name() : f.displayLabel;
}

// A field is among a list of names when its whole name is one of them.
QStringList nomesDe(const QString &lista)
{
    QStringList nomes;
    // Names are separated by ';'; blank entries and surrounding spaces are dropped, so " A ; ;B"
    // gives A and B.
    for (const QString &n : lista.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) {
            nomes << t;
        }
    }
    return nomes;
}

bool entre(const QString &lista, const QString &nome)
{
    // Whole names ignoring case: COD is not among "CODIGO;NOME".
    return nomesDe(lista).contains(nome, Qt::CaseInsensitive);
}

QString juntar(const QString &lista, const QString &nome)
{
    // Appends without a duplicate check; ordenar checks with entre before adding a key.
    return lista.isEmpty() ? nome : lista + u';' + nome;
}

QString retirar(const QString &lista, const QString &nome)
{
    QStringList nomes = nomesDe(lista);
    // Removes every match ignoring case, and rejoining also drops blank entries and spacing.
    nomes.removeIf([&](const QString &n) { return n.compare(nome, Qt::CaseInsensitive) == 0; });
    return nomes.join(u';');
}

} // namespace

// --- Header and delegate ------------------------------------------------------------------------

// Titles drawn in the colour of their sort key.
class TMDBGrid::Cabecalho : public QHeaderView
{
public:
    explicit Cabecalho(TMDBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    // A title click acts by the keys held; pressing a title never selects
    // the column, which would also move the current record to the top row.
    void mousePressEvent(QMouseEvent *e) override
    {
        // Blocking the header's signals during the press keeps the view from selecting the column;
        // sectionClicked still arrives from the release.
        const QSignalBlocker bloqueio(this);
        QHeaderView::mousePressEvent(e);
    }

    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The colour comes from m_cores by field name, or the normal window text colour.
        const QColor cor = m_grid->corTitulo(logicalIndex);
        option->palette.setColor(QPalette::ButtonText, cor);
        option->palette.setColor(QPalette::WindowText, cor);
        // A title wider than its column keeps its start: cut on the right
        // ("Edição Có…"), never on the left as a right-aligned title would be.
        const int livre = sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        const QFontMetrics fm(font());
        if (fm.horizontalAdvance(option->text) > livre) {
            // qMax keeps the elide width non-negative for very narrow sections.
            option->text = fm.elidedText(option->text, Qt::ElideRight, qMax(livre, 0));
            option->textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

private:
    TMDBGrid *m_grid;
};

// The current row's other cells in light blue, then the window's own drawing.
class TMDBGrid::Delegado : public QStyledItemDelegate
{
public:
    explicit Delegado(TMDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (m_grid->celulaDestacada(index)) {
            // celulaDestacada decides; other cells keep their model or style background.
            opt.backgroundBrush = QColor::fromRgb(CorLinhaAtual);
        }
        desenhar(painter, opt);
        // The window's hook runs after the normal drawing and may paint over it.
        if (m_grid->m_desenho) {
            m_grid->m_desenho(painter, opt, index);
        }
    }

    // A field with fixed choices is edited with a drop-down of them; the
    // chosen text goes through the field's rule like typed text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Field *f = m_grid->campoDaColuna(index.column());
        if (!f || f->pickList.isEmpty()) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto *combo = new QComboBox(parent);
        combo->addItems(f->pickList);
        combo->setEditable(false);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A text not in the list gives index -1, an empty combo.
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Draws with the option's colours, the texts taken from the model.
    void padrao(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt(option);
        // initStyleOption sets the background from the model; the caller's brush is saved and put
        // back so its colour wins.
        const QBrush fundo = opt.backgroundBrush;
        initStyleOption(&opt, index);
        opt.backgroundBrush = fundo;
        desenhar(painter, opt);
    }

private:
    static void desenhar(QPainter *painter, const QStyleOptionViewItem &opt)
    {
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }

    TMDBGrid *m_grid;
};

// --- Set-up -----------------------------------------------------------------------------------------

TMDBGrid::TMDBGrid(QWidget *parent) : QTableView(parent)
{
    teclado::acompanhar();

    m_cabecalho = new Cabecalho(this);
    setHorizontalHeader(m_cabecalho);
    m_cabecalho->setSectionsClickable(true);
    m_cabecalho->setSectionsMovable(true);
    m_cabecalho->setHighlightSections(false);
    m_cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    m_cabecalho->setMinimumSectionSize(0); // a saved width is taken as it is
    m_cabecalho->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_cabecalho, &QHeaderView::sectionClicked, this, &TMDBGrid::cliqueTitulo);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Order is changed by ordenar on the record set, not by the view.
    setSortingEnabled(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    m_delegado = new Delegado(this);
    setItemDelegate(m_delegado);
}

TMDBGrid::~TMDBGrid() = default;

void TMDBGrid::setRecordSet(RecordSet *rs)
{
    // The old model is deleted only after the view holds the new one (or none), so the view never
    // keeps a deleted model.
    RecordSetModel *antigo = m_modelo;
    // Saved columns, sort colours and hidden widths belong to the old set.
    m_guardadas.clear();
    m_cores.clear();
    m_larguraOculta.clear();
    if (!rs) {
        setModel(nullptr);
        m_modelo = nullptr;
        delete antigo;
        return;
    }
    auto *modelo = new RecordSetModel(rs, this);
    m_modelo = modelo;
    setModel(modelo);
    delete antigo;
    // After the view's and the header's own handling of the reset.
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, &TMDBGrid::guardarColunas);
    connect(modelo, &QAbstractItemModel::modelReset, this, &TMDBGrid::restaurarColunas);
    connect(modelo, &RecordSetModel::currentRowChanged, this, &TMDBGrid::seguirLinhaAtual);
    connect(modelo, &RecordSetModel::editError, this, &TMDBGrid::mostrarErro);
    // Applies design widths at once and puts the current cell on the set's current row.
    restaurarColunas();
    seguirLinhaAtual(modelo->currentRow());
}

RecordSet *TMDBGrid::recordSet() const
{
    return m_modelo ? m_modelo->recordSet() : nullptr;
}

Prompt *TMDBGrid::prompt() const
{
    if (m_prompt) {
        return m_prompt;
    }
    // The fallback message box is created on first need and owned by the grid; a prompt set by the
    // window takes precedence.
    auto *self = const_cast<TMDBGrid *>(this);
    if (!self->m_caixa) {
        self->m_caixa = std::make_unique<CaixaMensagem>(self);
    }
    return m_caixa.get();
}

void TMDBGrid::mostrarErro(const QString &mensagem)
{
    if (!mensagem.isEmpty()) {
        prompt()->erro(mensagem);
    }
}

QString TMDBGrid::nomeLayout() const
{
    QString formulario = m_nomeFormulario;
    // Without a form name the top-level window's object name is used, unless the grid is the
    // window itself; e.g. form fCli and grid gLista give the key Grade/fCli.gLista.
    if (formulario.isEmpty() && window() != this) {
        formulario = window()->objectName();
    }
    return formulario + u'.' + objectName();
}

QString TMDBGrid::chaveLayout() const
{
    return GrupoLayout + nomeLayout();
}

// --- Columns ------------------------------------------------------------------------------------------

Field *TMDBGrid::campoDaColuna(int coluna) const
{
    return m_modelo ? m_modelo->fieldOfColumn(coluna) : nullptr;
}

int TMDBGrid::colunaDoCampo(const QString &nomeCampo) const
{
    // Walks visual positions but returns the logical column; the first name match, ignoring case,
    // wins.
    for (int p = 0; p < m_cabecalho->count(); ++p) {
        const int c = m_cabecalho->logicalIndex(p);
        const Field *f = campoDaColuna(c);
        if (f && f->name().compare(nomeCampo, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return -1;
}

int TMDBGrid::posicaoColuna(int coluna) const
{
    return m_cabecalho->visualIndex(coluna);
}

int TMDBGrid::colunaNaPosicao(int posicao) const
{
    // -1 for a position outside the header.
    return posicao >= 0 && posicao < m_cabecalho->count() ? m_cabecalho->logicalIndex(posicao) : -1;
}

int TMDBGrid::larguraPadrao(const Field &campo) const
{
    // Wide enough for the formatted value of the field's full size and for
    // the whole title: dates, phones, postal codes, tax numbers and bar codes
    // are read whole.
    const QFontMetrics fm = fontMetrics();
    const int digito = fm.horizontalAdvance(u'0');
    int valor = 0;
    if (!campo.editMask.isEmpty()) {
        // The mask text before its first ';' with each 9 turned into 0, so 999.999 is measured as
        // 000.000.
        QString modelo = campo.editMask.section(u';', 0, 0);
        modelo.replace(u'9', u'0');
        valor = fm.horizontalAdvance(modelo);
    } else {
        switch (campo.type()) {
        case FieldType::Date:
            valor = fm.horizontalAdvance(fmt::data(QDate(2000, 12, 28)));
            break;
        case FieldType::DateTime:
            valor = fm.horizontalAdvance(fmt::dataHora(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58))));
            break;
        case FieldType::Time:
            valor = fm.horizontalAdvance(fmt::hora(QTime(20, 58, 58)));
            break;
        default:
            if (campo.displayWidth <= 0) {
                valor = m_cabecalho->defaultSectionSize();
            } else if (campo.isText()) {
                // Text fields use the larger of average character and digit width; e.g. display
                // width 10, average 7 pixels and digit 6 pixels give 70.
                valor = campo.displayWidth * qMax(fm.averageCharWidth(), digito);
            } else {
                valor = campo.displayWidth * digito;
            }
            break;
        }
    }
    // Cell padding is the focus-frame margin plus one on each side plus 4; the title needs header
    // margins plus 8. The larger total wins.
    const int margemCelula = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const QFontMetrics fh(m_cabecalho->font());
    const int margemTitulo = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_cabecalho) + 8;
    return qMax(valor + margemCelula, fh.horizontalAdvance(nomeExibido(campo)) + margemTitulo);
}

int TMDBGrid::larguraColuna(int coluna) const
{
    const Field *f = campoDaColuna(coluna);
    if (!f) {
        return 0;
    }
    if (m_cabecalho->isSectionHidden(coluna)) {
        // A hidden section has no size, so its remembered width is returned, else the design
        // width.
        return m_larguraOculta.value(f->name(), larguraPadrao(*f));
    }
    return m_cabecalho->sectionSize(coluna);
}

void TMDBGrid::setLarguraColuna(int coluna, int largura)
{
    const Field *f = campoDaColuna(coluna);
    if (!f) {
        return;
    }
    largura = qMax(largura, 0);
    if (m_cabecalho->isSectionHidden(coluna)) {
        // A hidden column keeps the width for when it is shown again.
        m_larguraOculta.insert(f->name(), largura);
    } else {
        m_cabecalho->resizeSection(coluna, largura);
    }
}

bool TMDBGrid::colunaVisivel(int coluna) const
{
    return campoDaColuna(coluna) && !m_cabecalho->isSectionHidden(coluna);
}

void TMDBGrid::setColunaVisivel(int coluna, bool visivel)
{
    const Field *f = campoDaColuna(coluna);
    if (!f || visivel == colunaVisivel(coluna)) {
        return;
    }
    if (visivel) {
        // The remembered width is taken out of the hidden-width table as the column is shown.
        const int largura = m_larguraOculta.take(f->name());
        m_cabecalho->showSection(coluna);
        m_cabecalho->resizeSection(coluna, largura);
    } else {
        m_larguraOculta.insert(f->name(), m_cabecalho->sectionSize(coluna));
        m_cabecalho->hideSection(coluna);
    }
}

void TMDBGrid::moverColuna(int coluna, int posicao)
{
    const int de = m_cabecalho->visualIndex(coluna);
    // Unknown columns, positions out of range and moves to the same place are ignored.
    if (de >= 0 && posicao >= 0 && posicao < m_cabecalho->count() && de != posicao) {
        m_cabecalho->moveSection(de, posicao);
    }
}

QColor TMDBGrid::corTitulo(int coluna) const
{
    const Field *f = campoDaColuna(coluna);
    const auto it = f ? m_cores.constFind(f->name()) : m_cores.constEnd();
    // Unsorted columns and cells without a field use the palette's text colour.
    return it != m_cores.constEnd() ? QColor::fromRgb(*it) : palette().color(QPalette::WindowText);
}

// A reset of the model (the rows sorted or read again, fields shown or
// hidden) makes the header forget its columns: keep them by field name.
void TMDBGrid::guardarColunas()
{
    m_guardadas.clear();
    for (int p = 0; p < m_cabecalho->count(); ++p) {
        const int c = m_cabecalho->logicalIndex(p);
        if (const Field *f = campoDaColuna(c)) {
            // A column nobody resized follows its field's design width.
            const int largura = larguraColuna(c);
            // -1 marks a width equal to the design width, so restaurarColunas keeps the new design
            // width; e.g. design 80 and width 80 store -1, width 95 stores 95.
            m_guardadas.append({f->name(), largura == m_larguraProjeto.value(f->name(), -1) ? -1 : largura,
                                colunaVisivel(c)});
        }
    }
    const Field *atual = campoDaColuna(currentIndex().column());
    // The current cell's field is kept by name because its column index may change with the reset.
    m_campoAtual = atual ? atual->name() : QString();
}

void TMDBGrid::restaurarColunas()
{
    if (!m_modelo) {
        return;
    }
    // Everything the header holds now is fresh: the design widths first.
    m_larguraOculta.clear();
    m_larguraProjeto.clear();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        if (const Field *f = campoDaColuna(c)) {
            const int largura = larguraPadrao(*f);
            m_larguraProjeto.insert(f->name(), largura);
            m_cabecalho->resizeSection(c, largura);
        }
    }
    int posicao = 0;
    // Saved columns take consecutive positions in saved order; fields that no longer exist are
    // skipped without using a position.
    for (const EstadoColuna &e : std::as_const(m_guardadas)) {
        int coluna = -1;
        for (int c = 0; c < m_modelo->columnCount(); ++c) {
            // Exact, case-sensitive match, unlike colunaDoCampo.
            if (campoDaColuna(c)->name() == e.campo) {
                coluna = c;
                break;
            }
        }
        if (coluna < 0) {
            continue;
        }
        // -1 keeps the design width just applied.
        if (e.largura >= 0) {
            setLarguraColuna(coluna, e.largura);
        }
        setColunaVisivel(coluna, e.visivel);
        moverColuna(coluna, posicao++);
    }
    m_guardadas.clear();
    // A reopened record set has lost its sort.
    RecordSet *rs = recordSet();
    // Sort colours stay only while the set still uses this grid's index name.
    if (!rs || rs->indexName().compare(nomeIndice(), Qt::CaseInsensitive) != 0) {
        m_cores.clear();
    }
}

// --- Current row ----------------------------------------------------------------------------------

void TMDBGrid::seguirLinhaAtual(int linha)
{
    // Rows out of range and a model without columns are ignored.
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount() || m_modelo->columnCount() == 0) {
        return;
    }
    // Column choice: the current column, else the one kept by field name across a reset, else the
    // first visible in visual order.
    int coluna = currentIndex().isValid() ? currentIndex().column() : -1;
    if (coluna < 0 && !m_campoAtual.isEmpty()) {
        coluna = colunaDoCampo(m_campoAtual);
    }
    if (coluna < 0) {
        for (int p = 0; p < m_cabecalho->count() && coluna < 0; ++p) {
            if (!m_cabecalho->isSectionHidden(m_cabecalho->logicalIndex(p))) {
                coluna = m_cabecalho->logicalIndex(p);
            }
        }
    }
    if (coluna < 0) {
        return;
    }
    const QModelIndex alvo = m_modelo->index(linha, coluna);
    if (alvo == currentIndex()) {
        return;
    }
    // m_seguindo stops currentChanged from writing this move back to the record set.
    m_seguindo = true;
    selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::ClearAndSelect);
    m_seguindo = false;
    scrollTo(alvo);
}

void TMDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The whole viewport is repainted so the old row loses its light-blue cells.
    if (previous.isValid() && current.isValid() && previous.row() != current.row()) {
        viewport()->update(); // the light-blue row moves with the current cell
    }
    if (m_seguindo || !m_modelo || !current.isValid() || current.row() == m_modelo->currentRow()) {
        return;
    }
    if (!m_modelo->setCurrentRow(current.row())) {
        // The row being left was refused: the view goes back to it once the
        // selection model has finished this change.
        QTimer::singleShot(0, this, [this] {
            if (m_modelo) {
                seguirLinhaAtual(m_modelo->currentRow());
            }
        });
    }
}

bool TMDBGrid::celulaDestacada(const QModelIndex &indice) const
{
    if (!m_modelo || !indice.isValid() || indice.row() != m_modelo->currentRow() || indice == currentIndex()) {
        return false;
    }
    const QItemSelectionModel *sel = selectionModel();
    // Highlighted only when neither the cell nor its whole row is selected; e.g. with the current
    // cell at row 3 column 1, cells (3,0) and (3,2) are highlighted unless selected.
    return !sel || (!sel->isSelected(indice) && !sel->isRowSelected(indice.row(), QModelIndex()));
}

void TMDBGrid::desenharCelulaPadrao(QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const
{
    m_delegado->padrao(painter, opcao, indice);
}

// --- Title clicks ------------------------------------------------------------------------------------

void TMDBGrid::cliqueTitulo(int coluna)
{
    if (!campoDaColuna(coluna)) {
        return;
    }
    // Modifiers and held keys come from teclado, not from the click event.
    const Qt::KeyboardModifiers mod = teclado::modificadores();
    const bool ctrl = mod & Qt::ControlModifier;
    const bool alt = mod & Qt::AltModifier;
    const bool shift = mod & Qt::ShiftModifier;
    // Any title click clears the cell selection first.
    clearSelection();
    try {
        // First match wins: Ctrl with C or keypad 3 copies, Ctrl with V or F7 pastes, Ctrl+Alt
        // writes one value, held Esc hides, Alt saves, Ctrl alone deletes the layout, otherwise
        // sort (Shift adds a key).
        if (ctrl && (teclado::pressionada(Qt::Key_C) || teclado::pressionada(Qt::Key_3 | Qt::KeypadModifier))) {
            copiarPosicao(coluna);
        } else if (ctrl && (teclado::pressionada(Qt::Key_V) || teclado::pressionada(Qt::Key_F7))) {
            colarColuna(coluna);
        } else if (ctrl && alt) {
            umValorParaTodos(coluna);
        } else if (teclado::pressionada(Qt::Key_Escape)) {
            setColunaVisivel(coluna, false);
        } else if (alt) {
            salvarLayout();
        } else if (ctrl) {
            apagarLayout();
        } else {
            ordenar(coluna, shift);
        }
    } catch (const Erro &e) {
        mostrarErro(e.message());
    }
    // Emitted after every click on a column with a field, including one that failed.
    emit tituloClicado(coluna);
}

void TMDBGrid::encerrarEdicao()
{
    RecordSet *rs = recordSet();
    // Called by ordenar and alterarTodos before they change the order or the rows.
    if (rs->state() == DataState::Insert && !rs->modified()) {
        rs->cancel(); // a new row nobody typed into is not kept
    } else if (rs->state() == DataState::Edit || rs->state() == DataState::Insert) {
        rs->post();
    }
}

void TMDBGrid::ordenar(int coluna, bool adicionar)
{
    RecordSet *rs = recordSet();
    if (!rs || !rs->active()) {
        return;
    }
    encerrarEdicao();
    const QString nome = campoDaColuna(coluna)->name();
    const QString indice = nomeIndice();

    // The sort in force: its keys, and the descending ones by the red titles.
    bool havia = false;
    QString chaves;
    QString descendentes;
    // Finds the grid's own index among the set's definitions; its fields are the current keys.
    for (const IndexDef &d : rs->indexDefs()) {
        if (d.name.compare(indice, Qt::CaseInsensitive) == 0) {
            havia = true;
            chaves = d.fields;
            break;
        }
    }
    if (havia) {
        for (int p = 0; p < m_cabecalho->count(); ++p) {
            const int c = m_cabecalho->logicalIndex(p);
            // Descending keys are rebuilt from the titles coloured descending, in visual order,
            // not read from the index.
            if (corTitulo(c).rgb() == CorDescendente) {
                descendentes = juntar(descendentes, campoDaColuna(c)->name());
            }
        }
        // The old index is deleted and recreated under the same name with the new keys.
        rs->deleteIndex(indice);
    }

    // Shift-click on an existing sort: a new field is added ascending, a second click on an
    // ascending key makes it descending, a third ascending again; e.g. keys NOME and Shift-click
    // on CIDADE give NOME;CIDADE.
    if (adicionar && havia) {
        QRgb cor;
        if (!entre(chaves, nome)) {
            chaves = juntar(chaves, nome);
            cor = CorAscendente;
        } else if (!entre(descendentes, nome)) {
            descendentes = juntar(descendentes, nome);
            cor = CorDescendente;
        } else {
            descendentes = retirar(descendentes, nome);
            cor = CorAscendente;
        }
        rs->addIndex({indice, chaves, descendentes, chaves});
        rs->setIndexName(indice);
        m_cores.insert(nome, cor);
    } else {
        // Plain click: a column shown ascending turns descending; any other sorts ascending by
        // that field alone, and other titles lose their colour.
        const bool descendente = corTitulo(coluna).rgb() == CorAscendente;
        rs->addIndex({indice, nome, descendente ? nome : QString(), nome});
        rs->setIndexName(indice);
        m_cores.clear();
        m_cores.insert(nome, descendente ? CorDescendente : CorAscendente);
    }
    // Repaints the titles with their new colours.
    m_cabecalho->viewport()->update();
}

// --- Alterar Todos --------------------------------------------------------------------------------------

void TMDBGrid::copiarPosicao(int coluna)
{
    // The column's visual position goes to the clipboard, read back by colarColuna.
    QGuiApplication::clipboard()->setText(QString::number(posicaoColuna(coluna)));
}

bool TMDBGrid::confirmarAlteracao(const Field &campo, const QString &valor)
{
    const QString texto = QStringLiteral("Alterar a coluna ") + nomeExibido(campo) + QStringLiteral(" = ") + valor
                          + QStringLiteral(" em todas as linhas.") + QStringLiteral("\r\r") + QStringLiteral("Continuar?");
    return prompt()->mensagem(QStringLiteral("Alterar Todos"), texto, Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
           == Prompt::Ok;
}

void TMDBGrid::colarColuna(int coluna)
{
    bool numero = false;
    const int posicao = QGuiApplication::clipboard()->text().trimmed().toInt(&numero);
    if (!numero) {
        return;
    }
    // The number is a visual position; one outside the header raises an Erro, which cliqueTitulo
    // shows.
    const int origem = colunaNaPosicao(posicao);
    if (origem < 0) {
        throw Erro(QStringLiteral("Índice da lista fora dos limites (%1).").arg(posicao));
    }
    Field &destino = *campoDaColuna(coluna);
    Field &fonte = *campoDaColuna(origem);
    const QString titulo = m_modelo->headerData(origem, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!confirmarAlteracao(destino, titulo)) {
        return;
    }
    // Each row receives the source field's text from that same row.
    alterarTodos(destino, [&fonte] { return fonte.text(); });
}

void TMDBGrid::umValorParaTodos(int coluna)
{
    Field &campo = *campoDaColuna(coluna);
    RecordSet *rs = recordSet();
    if (!rs->active()) {
        return;
    }
    const QString valor = campo.text(); // "" for a null value
    if (!confirmarAlteracao(campo, valor)) {
        return;
    }
    // The current row's text is captured once and written into every row.
    alterarTodos(campo, [valor] { return valor; });
}

// Every row is put into edit, given its text through the field (so the
// field's rules apply) and posted. The rows are walked in their stored
// order, so that a posted row does not move; the order in force and the
// screen updates come back afterwards, also when a rule stops the loop.
void TMDBGrid::alterarTodos(Field &campo, const std::function<QString()> &textoDaLinha)
{
    RecordSet &rs = *recordSet();
    if (!rs.active()) {
        return;
    }
    encerrarEdicao();
    const QString indice = rs.indexName();
    const QString camposIndice = rs.indexFieldNames();
    // An empty set has no bookmark; 0 means none to return to.
    const RecordSet::Bookmark marca = rs.isEmpty() ? 0 : rs.bookmark();

    // Runs on scope exit, whether the loop finished or an Erro stopped it: cancels an unposted
    // row, restores the index or field-name order, returns to the bookmark if it is still valid,
    // and re-enables controls last.
    struct Restauracao {
        RecordSet &rs;
        const QString &indice;
        const QString &camposIndice;
        RecordSet::Bookmark marca;
        ~Restauracao()
        {
            try {
                if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
                    rs.cancel(); // the row whose value was refused
                }
                if (!indice.isEmpty()) {
                    rs.setIndexName(indice);
                } else if (!camposIndice.isEmpty()) {
                    rs.setIndexFieldNames(camposIndice);
                }
                if (marca && rs.bookmarkValid(marca)) {
                    rs.gotoBookmark(marca);
                }
            } catch (...) {
                // Nothing more to give back; the rows are as the loop left them.
            }
            // Outside the try, so controls are re-enabled even when restoring fails.
            rs.enableControls();
        }
    };

    std::optional<Erro> falha;
    {
        // Disabled before the guard is built, so the guard's enableControls pairs with this call.
        rs.disableControls();
        Restauracao restauracao{rs, indice, camposIndice, marca};
        try {
            if (!indice.isEmpty()) {
                rs.setIndexName(QString());
            } else if (!camposIndice.isEmpty()) {
                rs.setIndexFieldNames(QString());
            }
            for (int pos = 0; pos < rs.recordCount(); ++pos) {
                rs.setRecNo(pos);
                // Read on the current row before edit(), so colarColuna copies each row's own
                // source value.
                const QString texto = textoDaLinha();
                rs.edit();
                campo.setText(texto);
                rs.post();
            }
        } catch (const Erro &e) {
            // The error is kept and shown only after the guard has restored the set and re-enabled
            // its controls.
            falha = e;
        }
    }
    if (falha) {
        mostrarErro(falha->message());
    }
}

// --- Layout ---------------------------------------------------------------------------------------------

QString TMDBGrid::layout() const
{
    QString s;
    for (int p = 0; p < m_cabecalho->count(); ++p) {
        const int c = m_cabecalho->logicalIndex(p);
        const Field *f = campoDaColuna(c);
        if (!f) {
            continue;
        }
        // Each column gives position;name;width;visible; in visual order, -1 for visible and 0 for
        // hidden; e.g. 0;CODIGO;80;-1;1;NOME;200;0;.
        s += QString::number(p) + u';' + f->name() + u';' + QString::number(larguraColuna(c)) + u';'
             + (colunaVisivel(c) ? QStringLiteral("-1") : QStringLiteral("0")) + u';';
    }
    return s;
}

void TMDBGrid::salvarLayout()
{
    QSettings s = configuracoes();
    s.setValue(chaveLayout(), layout());
}

void TMDBGrid::apagarLayout()
{
    QSettings s = configuracoes();
    s.remove(chaveLayout());
}

// Four values per column, for as many columns as the grid has, each applied
// to the column of that field. The reading stops at the end of the value
// (columns it does not cover keep their settings); a value that cannot be
// read is deleted, the columns already placed keep their new settings.
void TMDBGrid::carregarLayout()
{
    if (!m_modelo) {
        return;
    }
    QSettings s = configuracoes();
    const QString chave = chaveLayout();
    if (!s.contains(chave)) {
        return;
    }
    QStringList partes = s.value(chave).toString().split(u';');
    // The trailing ';' leaves an empty last part, removed so the count is a multiple of four.
    if (!partes.isEmpty() && partes.last().isEmpty()) {
        partes.removeLast(); // every value ends with ";"
    }
    const int colunas = m_cabecalho->count();
    const auto descartar = [&] { s.remove(chave); };
    // i counts columns and k the first part of each group of four; reading stops at the grid's
    // column count or the end of the value.
    for (int i = 0, k = 0; i < colunas && k < partes.size(); ++i, k += 4) {
        // A group with fewer than four parts left deletes the stored layout.
        if (k + 4 > partes.size()) {
            descartar();
            return;
        }
        bool posicaoOk = false;
        bool larguraOk = false;
        const int posicao = partes[k].trimmed().toInt(&posicaoOk);
        const QString campo = partes[k + 1].trimmed();
        const int largura = partes[k + 2].trimmed().toInt(&larguraOk);
        // Anything but -1 reads as hidden.
        const bool visivel = partes[k + 3].trimmed() == QStringLiteral("-1");
        if (!posicaoOk || !larguraOk) {
            descartar();
            return;
        }
        const int coluna = colunaDoCampo(campo);
        if (coluna < 0) {
            continue; // a field the grid no longer has
        }
        setLarguraColuna(coluna, largura);
        setColunaVisivel(coluna, visivel);
        // The position is checked after width and visibility were applied, so a bad position still
        // leaves those settings.
        if (posicao < 0 || posicao >= colunas) {
            descartar();
            return;
        }
        moverColuna(coluna, posicao);
    }
}

void TMDBGrid::showEvent(QShowEvent *event)
{
    // A window may name its columns after the grid was bound ("Edição
    // Código"): a column still at its design width takes the new one.
    for (int c = 0; m_modelo && c < m_modelo->columnCount(); ++c) {
        const Field *f = campoDaColuna(c);
        // Only visible columns still at their design width; a resized or hidden column is left
        // alone.
        if (f && colunaVisivel(c) && m_cabecalho->sectionSize(c) == m_larguraProjeto.value(f->name(), -1)) {
            const int largura = larguraPadrao(*f);
            m_larguraProjeto.insert(f->name(), largura);
            m_cabecalho->resizeSection(c, largura);
        }
    }
    QTableView::showEvent(event);
}

void TMDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Applied on each focus-in; with no stored layout nothing changes.
    carregarLayout();
}

void TMDBGrid::keyPressEvent(QKeyEvent *event)
{
    // Esc gives up the row being edited; with nothing being edited it goes
    // on to the window, which closes as it does from any other control.
    if (event->key() == Qt::Key_Escape) {
        RecordSet *rs = recordSet();
        if (rs && (rs->state() == DataState::Edit || rs->state() == DataState::Insert)) {
            rs->cancel();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void TMDBGrid::descartarEdicao()
{
    if (state() != EditingState) {
        return;
    }
    // Walks up from the focused widget to the direct child of the viewport, which is the open cell
    // editor.
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() == viewport()) {
            // RevertModelCache drops the edited value without writing it to the model.
            closeEditor(w, QAbstractItemDelegate::RevertModelCache);
            return;
        }
    }
}

void TMDBGrid::confirmarEdicao()
{
    if (state() != EditingState) {
        return;
    }
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() == viewport()) {
            // Writes the editor's value into the model before closing it.
            commitData(w);
            closeEditor(w, QAbstractItemDelegate::NoHint);
            return;
        }
    }
}

void TMDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex indice = indexAt(event->position().toPoint());
    if (indice.isValid() && event->button() == Qt::LeftButton) {
        // Emitted only for a left double-click on a cell; the base class still handles the click,
        // which may open the editor.
        emit duploClique(indice);
    }
    QTableView::mouseDoubleClickEvent(event);
}
