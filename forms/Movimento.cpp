/*
 * The movement log window: a search panel with code, name, date and time criteria; pickers that
 * fill either the record being edited or the search ranges; a form of field rows; and a list whose
 * columns come in a fixed order. Whether the session user is SYSDBA is worked out once in the
 * constructor. It decides whether the seller fields can be edited and whether a clone gets the
 * user as its seller. On a program-driven show, a browsing list with no pending changes is closed,
 * so the window starts empty.
 */
#include "forms/Movimento.h"
#include "forms/RelatorioTotalMovimento.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "forms/Edicao.h"
#include "widgets/MDBGrid.h"
#include "forms/Pessoas.h"
#include "forms/Produto.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "data/RegrasMovimento.h"
#include "data/RegrasNotaItem.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QStyleOptionViewItem>
#include <QTime>
#include <QTimeEdit>

#include <memory>
#include <tuple>

namespace {

// The list's leading columns, in this order; criarLista skips any name the grid has no column for,
// and the other columns follow.
const char *const ColunasLista[] = {
    "HISTORICO_CODIGO", "HISTORICO_NOME", "CREDITO_DEBITO", "COMPLEMENTO",    "VENDEDOR_CODIGO",
    "VENDEDOR_NOME",    "CLIENTE_CODIGO", "CLIENTE_NOME",   "PRODUTO_CODIGO", "PRODUTO_CODIGOF",
    "PRODUTO_NOME",     "EDICAO_CODIGO",  "EDICAO_CODIGOF", "TITULO_CAPA",    "EDICAO_CAPA",
    "QUANTIDADE",       "VALOR",          "TOTAL",          "DATA",           "HORA",
    "USUARIO"};

// What the movement only shows: the edition's product and data, the kind's
// credit/debit mark, the total and what the server fills. Locked on the
// form and in the list, not in the fields, so that the look-ups and a clone
// still fill them.
const char *const SoMostrados[] = {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_CODIGOF", "TITULO_CAPA",
                                   "EDICAO_CAPA",    "CREDITO_DEBITO",  "TOTAL",        "DATA",           "HORA",
                                   "USUARIO"};

// The seller fields, locked on the form and in the list for every user but SYSDBA.
const char *const CamposVendedor[] = {"VENDEDOR_CODIGO", "VENDEDOR_NOME"};


} // namespace

// The SYSDBA check ignores case, so "sysdba" and "SysDba" also count.
TfMovimento::TfMovimento(TdmA &dm, QWidget *parent)
    : TfCadastro(dm, QStringLiteral("fMovimento"), *dm.cdsMovimento, parent)
    , m_sysdba(dm.sessao.Usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
{
    setWindowTitle(QStringLiteral("Movimento"));
    usarConsulta(QStringLiteral("cdsMovimento"));

    // The panel must exist before criarPesquisa, and the search edits must be linked before
    // criarAcoes copies their pointers into the selectors.
    painel = new TPainelPesquisa(*this, QStringLiteral("Movimento"), QStringLiteral("MOVIMENTO"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;
    criarPesquisa();
    criarAcoes();
    criarFormulario();
    criarLista();
}

// Search tab
void TfMovimento::criarPesquisa()
{
    // The product's catalogues are joined in the table's order, each only
    // when one of its edits is filled; the inner joins leave out the
    // movements without an edition.
    painel->adicionarCriterios(criteriosPesquisa(objectName()));
    painel->ligarProdutoEEdicao(*this);
    painel->ligar({{&eVendedorDe, "eVendedorDe"},
                   {&eVendedorAte, "eVendedorAte"},
                   {&eClienteDe, "eClienteDe"},
                   {&eClienteAte, "eClienteAte"},
                   {&eHistoricoDe, "eHistoricoDe"},
                   {&eHistoricoAte, "eHistoricoAte"}});
    painel->ligarCatalogos(*this);
    // A valid session date wins over the system date as the default of the date range.
    const QDate hoje = dm().sessao.Data.isValid() ? dm().sessao.Data : QDate::currentDate();
    data = painel->adicionarDatas(QStringLiteral("Data"), QStringLiteral("Data"), hoje, QStringLiteral("M.DATA >= :DATA_DE "),
                                  QStringLiteral("DATA_DE"), QStringLiteral("M.DATA <= :DATA_ATE "),
                                  QStringLiteral("DATA_ATE"));
    // The hour range starts at the moment the window is built, not at the moment it is shown.
    hora = painel->adicionarHoras(QStringLiteral("Hora"), QStringLiteral("Hora"), QTime::currentTime(),
                                  QStringLiteral("M.HORA >= :HORA_DE "), QStringLiteral("HORA_DE"),
                                  QStringLiteral("M.HORA <= :HORA_ATE "), QStringLiteral("HORA_ATE"));
}

// Actions
void TfMovimento::criarAcoes()
{
    // Each picker gets an action with its key; the triggers are connected after m_seletores is
    // filled, by position.
    aCliente = novoSeletor("aCliente", QStringLiteral("F3"), QStringLiteral("Cliente"), QKeySequence(Qt::Key_F3));
    aVendedor = novoSeletor("aVendedor", QStringLiteral("F4"), QStringLiteral("Vendedor"), QKeySequence(Qt::Key_F4));
    aFornecedor = novoSeletor("aFornecedor", QStringLiteral("F5"), QStringLiteral("Fornecedor"), QKeySequence(Qt::Key_F5));
    aProduto = novoSeletor("aProduto", QStringLiteral("F6"), QStringLiteral("Produto"), QKeySequence(Qt::Key_F6));
    aEdicao = novoSeletor("aEdicao", QStringLiteral("F7"), QStringLiteral("Edição"), QKeySequence(Qt::Key_F7));
    aAutor = novoSeletor("aAutor", QStringLiteral("F8"), QStringLiteral("Autor"), QKeySequence(Qt::Key_F8));
    aAssunto = novoSeletor("aAssunto", QStringLiteral("F10"), QStringLiteral("Assunto"), QKeySequence(Qt::Key_F10));
    aEditora = novoSeletor("aEditora", QStringLiteral("Ctrl E"), QStringLiteral("Editora"),
                           QKeySequence(Qt::CTRL | Qt::Key_E));
    aGrupo = novoSeletor("aGrupo", QStringLiteral("Ctrl G"), QStringLiteral("Grupo"), QKeySequence(Qt::CTRL | Qt::Key_G));
    aHistorico = novoSeletor("aHistorico", QStringLiteral("Ctrl H"), QStringLiteral("Histórico"),
                             QKeySequence(Qt::CTRL | Qt::Key_H));

    // The movement totals report, while the list has rows.
    aRelatorioTotalMovimento = new QAction(QStringLiteral("Relatório Total Movimento..."), this);
    aRelatorioTotalMovimento->setObjectName(QStringLiteral("aRelatorioTotalMovimento"));
    aRelatorioTotalMovimento->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_M));
    // The report action is enabled whenever aRota is, and follows it through enabledChanged, so it
    // never needs its own update.
    aRelatorioTotalMovimento->setEnabled(aRota->isEnabled());
    connect(aRota, &QAction::enabledChanged, aRelatorioTotalMovimento, &QAction::setEnabled);
    connect(aRelatorioTotalMovimento, &QAction::triggered, this, [this] {
        // A modal dialog on the stack, destroyed as soon as exec returns.
        TfRelatorioTotalMovimento dialogo(this->dm(), this);
        dialogo.exec();
    });
    addAction(aRelatorioTotalMovimento);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aRelatorioTotalMovimento);

    // Builds a copy function for a plain catalogue; the table name becomes a QString captured by
    // value, so the returned function keeps no char pointer.
    const auto catalogo = [](const char *tabela) {
        return [t = QString::fromLatin1(tabela)](RecordSet &m, const RecordSet &o) { return CatalogoNoItem(m, o, t); };
    };
    // Wraps a constructor so that the picker's window is only created, with this window's data
    // module, when the picker runs.
    const auto janela = [this](auto criar) { return [this, criar]() -> TfCadastro * { return criar(this->dm()); }; };
    // The seller is a record target for SYSDBA alone: any other user's
    // movements are the user's own (F4 and "Colar" fill only the criteria).
    const QStringList vendedor = m_sysdba ? QStringList{QStringLiteral("VENDEDOR_CODIGO"), QStringLiteral("VENDEDOR_NOME")}
                                          : QStringList{};
    // In the order of Catalogo.
    m_seletores = {
        {aProduto,
         janela([](TdmA &d) { return new TfProduto(d); }),
         dm().cdsProduto,
         "PRODUTO_CODIGO",
         {},
         {},
         {eProdutoCodigoDe, eProdutoCodigoAte},
         {eProdutoCodigofDe, eProdutoCodigofAte},
         eProdutoNome,
         "NOME"},
        {aEdicao,
         janela([](TdmA &d) { return new TfEdicao(d); }),
         dm().cdsEdicao,
         "EDICAO_CODIGO",
         {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_CODIGOF"), QStringLiteral("PRODUTO_NOME"),
          QStringLiteral("EDICAO_CODIGO"), QStringLiteral("EDICAO_CODIGOF"), QStringLiteral("TITULO_CAPA"),
          QStringLiteral("EDICAO_CAPA"), QStringLiteral("VALOR")},
         EdicaoNoMovimento,
         {eEdicaoCodigoDe, eEdicaoCodigoAte},
         {eEdicaoCodigofDe, eEdicaoCodigofAte},
         eEdicaoTituloCapa,
         "TITULO_CAPA"},
        {aVendedor,
         janela([](TdmA &d) { return new TfVendedor(d); }),
         dm().cdsVendedor,
         "VENDEDOR_CODIGO",
         vendedor,
         catalogo("VENDEDOR"),
         {eVendedorDe, eVendedorAte}},
        {aCliente,
         janela([](TdmA &d) { return new TfCliente(d); }),
         dm().cdsCliente,
         "CLIENTE_CODIGO",
         {QStringLiteral("CLIENTE_CODIGO"), QStringLiteral("CLIENTE_NOME")},
         catalogo("CLIENTE"),
         {eClienteDe, eClienteAte}},
        {aHistorico,
         janela([](TdmA &d) { return new TfHistorico(d); }),
         dm().cdsHistorico,
         "HISTORICO_CODIGO",
         {QStringLiteral("HISTORICO_CODIGO"), QStringLiteral("HISTORICO_NOME"), QStringLiteral("CREDITO_DEBITO")},
         HistoricoNoMovimento,
         {eHistoricoDe, eHistoricoAte}},
        {aFornecedor,
         janela([](TdmA &d) { return new TfFornecedor(d); }),
         dm().cdsFornecedor,
         nullptr,
         {},
         {},
         {eFornecedorDe, eFornecedorAte}},
        {aEditora,
         janela([](TdmA &d) { return new TfEditora(d); }),
         dm().cdsEditora,
         nullptr,
         {},
         {},
         {eEditoraDe, eEditoraAte}},
        {aAutor, janela([](TdmA &d) { return new TfAutor(d); }), dm().cdsAutor, nullptr, {}, {}, {eAutorDe, eAutorAte}},
        {aAssunto,
         janela([](TdmA &d) { return new TfAssunto(d); }),
         dm().cdsAssunto,
         nullptr,
         {},
         {},
         {eAssuntoDe, eAssuntoAte}},
        {aGrupo, janela([](TdmA &d) { return new TfGrupo(d); }), dm().cdsGrupo, nullptr, {}, {}, {eGrupoDe, eGrupoAte}},
    };
    // The index is cast to Catalogo, so m_seletores must keep the enum's order; for example, index
    // 1 is the edition entry only because the edition is second in the list.
    for (int i = 0; i < m_seletores.size(); ++i) {
        connect(m_seletores[i].acao, &QAction::triggered, this, [this, i] { escolher(static_cast<Catalogo>(i)); });
    }
    // Colar is routed through executar, like the clone's field write below.
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });
}

// Form tab
void TfMovimento::criarFormulario()
{
    // The form's rows go on the form tab; each row is a widget holding a horizontal layout of
    // data-aware edits.
    auto *formulario = new QFormLayout(tsFormulario);
    // One row of the form: its label and the edits of its fields, each after
    // a label of its own when it has one.
    struct Campo {
        const char *nome;
        QString rotulo = {};
    };
    const auto linha = [this, formulario](const QString &rotulo, std::initializer_list<Campo> campos) {
        auto *caixa = new QWidget(tsFormulario);
        auto *h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        TDBEdit *primeiro = nullptr;
        for (const Campo &c : campos) {
            auto *e = new TDBEdit(caixa);
            const QString campo = QString::fromLatin1(c.nome);
            // The "dbe" prefix plus the field name is the object name that the later edit(...)
            // look-ups go by.
            e->setObjectName(QStringLiteral("dbe") + campo);
            e->setDataField(&registros(), campo);
            e->setPrompt(this->dm().prompt());
            if (!c.rotulo.isEmpty()) {
                auto *l = new QLabel(c.rotulo, caixa);
                l->setBuddy(e);
                h->addWidget(l);
            }
            // Name and cover-title edits take three times the stretch of the others; in the
            // Histórico row, code, credit/debit and total get 1 each and the name gets 3.
            h->addWidget(e, campo.endsWith(QLatin1String("NOME")) || campo == u"TITULO_CAPA" ? 3 : 1);
            // Keeps the row's first edit, which becomes the buddy of the row label.
            primeiro = primeiro ? primeiro : e;
        }
        formulario->addRow(rotulo, caixa);
        // Makes the row label's mnemonic focus the first edit; for example, Alt+H goes to
        // HISTORICO_CODIGO.
        if (auto *l = qobject_cast<QLabel *>(formulario->labelForField(caixa))) {
            l->setBuddy(primeiro);
        }
    };
    linha(QStringLiteral("&Histórico"), {{"HISTORICO_CODIGO"},
                                         {"HISTORICO_NOME"},
                                         {"CREDITO_DEBITO", QStringLiteral("Crédito Débito")},
                                         {"TOTAL", QStringLiteral("Total")}});
    linha(QStringLiteral("Ve&ndedor"), {{"VENDEDOR_CODIGO"}, {"VENDEDOR_NOME"}});
    linha(QStringLiteral("&Cliente"), {{"CLIENTE_CODIGO"}, {"CLIENTE_NOME"}});
    linha(QStringLiteral("Produto"), {{"PRODUTO_CODIGO"}, {"PRODUTO_CODIGOF"}, {"PRODUTO_NOME"}});
    linha(QStringLiteral("&Edição"), {{"EDICAO_CODIGO"}, {"EDICAO_CODIGOF"}, {"TITULO_CAPA"}, {"EDICAO_CAPA"}});
    linha(QStringLiteral("&Quantidade"), {{"QUANTIDADE"}});
    linha(QStringLiteral("&Valor"), {{"VALOR"}});
    linha(QStringLiteral("Co&mplemento"), {{"COMPLEMENTO"}});
    linha(QStringLiteral("Data"), {{"DATA"}, {"HORA", QStringLiteral("Hora")}, {"USUARIO", QStringLiteral("Usuário")}});
    const QColor info = CorInformacao();
    // The column is made read-only in the model even when no edit of that field exists; the field
    // itself stays writable.
    for (const char *n : SoMostrados) {
        if (TDBEdit *e = edit(QString::fromLatin1(n))) {
            e->setSomenteLeitura(true);
            Colorir(e, info);
        }
        modelo->setReadOnlyColumn(QString::fromLatin1(n), true);
    }
    // The product follows the edition: reached by a click (for its picker),
    // not by Tab.
    for (const char *n : {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME"}) {
        edit(QString::fromLatin1(n))->setFocusPolicy(Qt::ClickFocus);
    }
    // For other users the seller is locked the same way as the display-only fields, so only a
    // picker copy or a clone can set it.
    if (!m_sysdba) {
        for (const char *n : CamposVendedor) {
            TDBEdit *e = edit(QString::fromLatin1(n));
            e->setSomenteLeitura(true);
            Colorir(e, info);
            modelo->setReadOnlyColumn(QString::fromLatin1(n), true);
        }
    }
    // Focus given to the window goes on to the history code, the first field of the form.
    setFocusProxy(edit(QStringLiteral("HISTORICO_CODIGO")));
}

// List tab
void TfMovimento::criarLista()
{
    // Found columns take consecutive slots from 0; a missing name uses up no slot, so the next
    // found column takes its place.
    int posicao = 0;
    for (const char *n : ColunasLista) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(n));
        if (c >= 0) {
            dbgLista->moverColuna(c, posicao++);
        }
    }
    // The columns the user does not type into on the information colour.
    TMDBGrid *grade = dbgLista;
    // Cells with no field, and highlighted, selected or current cells, return before any painting
    // here, so the information colour never hides those states.
    grade->setDesenhoCelula([grade](QPainter *painter, const QStyleOptionViewItem &opcao, const QModelIndex &indice) {
        const Field *f = grade->campoDaColuna(indice.column());
        if (!f || grade->celulaDestacada(indice) || (opcao.state & QStyle::State_Selected)
            || indice == grade->currentIndex()) {
            return;
        }
        // Fields that are read-only or calculated, and columns locked in the model, get the
        // information background; the cell is then drawn in the standard way.
        if (f->readOnly || f->calculated || grade->modelo()->isReadOnlyColumn(f)) {
            QStyleOptionViewItem o(opcao);
            o.backgroundBrush = CorInformacao();
            grade->desenharCelulaPadrao(painter, o, indice);
        }
    });

    // A clone of another seller's movement is still the user's own.
    connect(aClonar, &QAction::triggered, this, [this] {
        RecordSet &rs = registros();
        if (!m_sysdba && rs.state() == DataState::Insert) {
            executar([this, &rs] { rs.fieldByName(QStringLiteral("VENDEDOR_NOME")).setText(this->dm().sessao.Usuario); });
        }
    });

    // The window's starting size.
    resize(820, 620);
}


// The enum value indexes m_seletores directly, so it relies on the order built in criarAcoes.
void TfMovimento::escolher(Catalogo c)
{
    TfCadastro::escolher(m_seletores[c]);
}

// Writing into the record is tried with every selector before any search edit is tried; the first
// selector that succeeds ends the paste.
void TfMovimento::colar()
{
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (preencherRegistro(s)) {
            return;
        }
    }
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (preencherPesquisa(s)) {
            return;
        }
    }
}

// Program-driven shows empty a browsing list with no pending changes, so unsaved edits are never
// dropped. Spontaneous shows from the window system, such as a restore, skip this. The base show
// runs before focus goes to the history code.
void TfMovimento::showEvent(QShowEvent *event)
{
    // Always opens empty, with no rows read: the log is long, the criteria
    // choose what to see. (A window brought back from the task bar keeps
    // its rows.)
    RecordSet &rs = registros();
    if (!event->spontaneous() && rs.state() == DataState::Browse && rs.changeCount() == 0) {
        rs.close();
    }
    TfCadastro::showEvent(event);
    if (TDBEdit *e = edit(QStringLiteral("HISTORICO_CODIGO"))) {
        e->setFocus();
    }
}
