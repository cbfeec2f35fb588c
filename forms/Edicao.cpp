/*
 * Builds the editions window and the colouring of its sales. The constructor runs its builders in
 * a fixed order. The search criteria come first, because the picker links copy the panel's edit
 * pointers. The actions come before the form, whose cover button uses aCapa, and the cover tab
 * comes last, where the initial painting and search state are set. The window takes over
 * "Pe&squisar" so the stock choice can join the panel's filter statement. It fills search edits or
 * the current edition from the catalogue and product windows it opens, reads covers from the
 * configured folder, and holds back closing while a cover download runs.
 */
#include "forms/Edicao.h"

#include "forms/Janelas.h"

#include "data/Consultas.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"
#include "forms/Produto.h"

#include "data/ModuloDados.h"
#include "data/Capa.h"
#include "base/Progresso.h"
#include "data/ProdutoNFe.h"
#include "data/ExtratoEdicao.h"
#include "base/Prompt.h"
#include "data/RegrasCEItem.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "data/Rotinas.h"
#include "dataset/RecordSet.h"
#include "data/RegrasEdicao.h"
#include "base/Ui.h"
#include "reports/ExtratoEdicao.h"
#include "reports/ModuloRelatorio.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QToolButton>
#include <QToolTip>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

// Picks a row's text colour from its delivered (remessa) and sold (venda) counts. Equal counts are
// tested first, so 0 and 0 gives blue, not black; venda 0 with any other remessa gives black.
// Otherwise the ratio venda / remessa is checked against rising bounds, and the first bound it
// does not exceed picks red, then (210, 105, 30), then (60, 179, 113), then (0, 100, 0); above the
// last it is (30, 144, 255).
QColor CorVenda(int remessa, int venda)
{
    if (remessa == venda) {
        return QColor(0, 0, 255);
    }
    if (venda == 0) {
        return QColor(0, 0, 0);
    }
    // The remessa > 0 test keeps a zero or negative remessa out of the division; the ratio is then
    // the default Currency.
    const Currency razao = remessa > 0 ? Currency::fromInt(venda) / remessa : Currency();
    const auto ate = [&razao](std::int64_t centesimos) { return razao <= Currency::fromRaw(centesimos * 100); };
    if (ate(20)) {
        return QColor(255, 0, 0);
    }
    if (ate(40)) {
        return QColor(210, 105, 30);
    }
    if (ate(60)) {
        return QColor(60, 179, 113);
    }
    if (ate(80)) {
        return QColor(0, 100, 0);
    }
    return QColor(30, 144, 255);
}

namespace {

// The counters only SYSDBA may correct.
const char *const Contadores[] = {"PRECO", "REMESSA", "ENCALHE", "VENDA", "PAGO"};

// The cover number right after the name: the editions of one product
// (in a picker, the four issues in stock) tell apart at a glance.
const char *const ColunasLista[] = {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME",
                                    "EDICAO_CAPA",    "CODIGO",          "CODIGOF",
                                    "TITULO_CAPA",    "CODIGO_BARRAS",   "ISBN",
                                    "LANCAMENTO",     "RECOLHIMENTO",    "TIPO_RECOLHIMENTO",
                                    "PRECO",          "DESCONTO",        "REMESSA",
                                    "ENCALHE",        "VENDA",           "PAGO",
                                    "ESTOQUE",        "MINIMO",          "PERDIDO",
                                    "NOTA_CODIGO",    "CE_CODIGO",       "CAPA",
                                    "OBSERVACAO",     "REMESSA_BRUTO",   "REMESSA_LIQUIDO",
                                    "ENCALHE_BRUTO",  "ENCALHE_LIQUIDO", "VENDA_BRUTO",
                                    "VENDA_LIQUIDO"};

} // namespace

TfEdicao::TfEdicao(TdmA &dm, QWidget *parent) : TfCadastro(dm, QStringLiteral("fEdicao"), *dm.cdsEdicao, parent)
{
    setWindowTitle(QStringLiteral("Edição"));
    usarConsulta(QStringLiteral("cdsEdicao"));

    painel = new TPainelPesquisa(*this, QStringLiteral("Edição"), QStringLiteral("EDICAO"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;
    // Must run before criarAcoes: the panel links fill eNotaDe, eCEDe and the catalogue range
    // edits whose pointers m_ligacoes copies there.
    criarPesquisa();
    criarAcoes();
    // After criarAcoes, since the cover's tool button takes aCapa as its default action.
    criarFormulario();
    criarLista();
    // Last, since it paints the list and syncs the search button, both of which need cbEstoque and
    // the list already built.
    criarCapa();
}

// Search tab
void TfEdicao::criarPesquisa()
{
    // The catalogue tables are joined in the table's order, each only when
    // one of its edits is filled.
    painel->adicionarCriterios(criteriosPesquisa(objectName()));
    painel->ligarProdutoEEdicao(*this);
    painel->ligarCatalogos(*this);
    // Hands the panel the addresses of these four members with their object names; m_ligacoes
    // reads them later in criarAcoes.
    painel->ligar({{&eNotaDe, "eNotaDe"},
                   {&eNotaAte, "eNotaAte"},
                   {&eCEDe, "eCEDe"},
                   {&eCEAte, "eCEAte"}});

    // The session's date when valid, else today's, seeds both date pairs.
    const QDate hoje = this->dm().sessao.Data.isValid() ? this->dm().sessao.Data : QDate::currentDate();
    const auto lancamento = painel->adicionarDatas(QStringLiteral("Lan&çamento"), QStringLiteral("Lancamento"), hoje,
                                                   QStringLiteral("E.LANCAMENTO >= :LANCAMENTO_DE "),
                                                   QStringLiteral("LANCAMENTO_DE"),
                                                   QStringLiteral("E.LANCAMENTO <= :LANCAMENTO_ATE "),
                                                   QStringLiteral("LANCAMENTO_ATE"));
    const auto recolhimento = painel->adicionarDatas(QStringLiteral("Recolhi&mento"), QStringLiteral("Recolhimento"), hoje,
                                                     QStringLiteral("E.RECOLHIMENTO >= :RECOLHIMENTO_DE "),
                                                     QStringLiteral("RECOLHIMENTO_DE"),
                                                     QStringLiteral("E.RECOLHIMENTO <= :RECOLHIMENTO_ATE "),
                                                     QStringLiteral("RECOLHIMENTO_ATE"));
    // The pairs' widgets are kept as the window's own members.
    cbLancamentoDe = lancamento.cbDe;
    dtpLancamentoDe = lancamento.dtpDe;
    cbLancamentoAte = lancamento.cbAte;
    dtpLancamentoAte = lancamento.dtpAte;
    cbRecolhimentoDe = recolhimento.cbDe;
    dtpRecolhimentoDe = recolhimento.dtpDe;
    cbRecolhimentoAte = recolhimento.cbAte;
    dtpRecolhimentoAte = recolhimento.dtpAte;
    cbEstoque = new QComboBox(painel);
    cbEstoque->setObjectName(QStringLiteral("cbEstoque"));
    cbEstoque->addItems({QStringLiteral("N"), QStringLiteral("S")});
    // No item chosen: comandoFiltro adds no stock condition until the user picks N or S.
    cbEstoque->setCurrentIndex(-1);
    // Focusing the combo switches the panel to filter mode (see eventFilter).
    cbEstoque->installEventFilter(this);
    painel->adicionarControle(QStringLiteral("Esto&que"), cbEstoque);
    // A new choice can enable searching even with no panel edit filled.
    connect(cbEstoque, &QComboBox::currentIndexChanged, this, [this] { atualizarPesquisar(); });

    // The stock choice is no edit of the panel: the window adds its
    // condition to the filter statement and keeps "Pe&squisar" itself.
    disconnect(aPesquisar, &QAction::triggered, painel, nullptr);
    connect(aPesquisar, &QAction::triggered, this, [this] { pesquisar(); });
    // changed fires on any change of the action, its enabling included; atualizarPesquisar only
    // enables it while it is disabled, so its own setEnabled raises changed once more without
    // looping.
    connect(aPesquisar, &QAction::changed, this, [this] { atualizarPesquisar(); });
    for (QRadioButton *rb : {painel->rbFiltro, painel->rbTodos, painel->rbPersonalizada}) {
        // Switching mode by any of the three buttons drops the stock choice.
        connect(rb, &QRadioButton::clicked, this, [this] { cbEstoque->setCurrentIndex(-1); });
    }
}

// Actions
void TfEdicao::criarAcoes()
{
    const auto acao = [this](const char *nome, const QString &texto) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        // Added to the window so each action's shortcut works anywhere in it.
        addAction(a);
        return a;
    };
    aPintarVenda = acao("aPintarVenda", QStringLiteral("Pintar Venda"));
    aPintarVenda->setCheckable(true);
    // Checked from the start, matching the pintarVenda(true) in criarCapa.
    aPintarVenda->setChecked(true);
    aInserirEdicaoCE = acao("aInserirEdicaoCE", QStringLiteral("Inserir Edição na Chamada Encalhe"));
    aInserirEdicaoCETodos = acao("aInserirEdicaoCETodos", QStringLiteral("Inserir Edição na Chamada Encalhe Todos"));
    aRelatorioExtratoEdicao = acao("aRelatorioExtratoEdicao", QStringLiteral("Relatório Extrato Edição"));
    aRelatorioExtratoEdicao->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    // The edition statement of the current row, while the list has rows.
    aRelatorioExtratoEdicao->setEnabled(aRota->isEnabled());
    connect(aRota, &QAction::enabledChanged, aRelatorioExtratoEdicao, &QAction::setEnabled);
    connect(aRelatorioExtratoEdicao, &QAction::triggered, this,
            [this] { executar([this] { aRelatorioExtratoEdicaoExecute(); }); });
    // Editions go into the return call being entered in the return-call
    // lines window, once that window has opened its lines.
    const auto atualizarInserir = [this] {
        const RecordSet &itens = *this->dm().cdsCEItem;
        // Enabled only while the editions have a row and the return-call lines are open.
        const bool pode = registros().active() && !registros().isEmpty() && itens.active();
        aInserirEdicaoCE->setEnabled(pode);
        aInserirEdicaoCETodos->setEnabled(pode);
    };
    // Re-evaluated on every state change, layout reset, and inserted or removed row of either set,
    // and once right away.
    for (RecordSet *rs : {&registros(), dm().cdsCEItem}) {
        for (auto sinal : {&RecordSet::stateChanged, &RecordSet::layoutReset}) {
            connect(rs, sinal, this, atualizarInserir);
        }
        connect(rs, &RecordSet::rowInserted, this, atualizarInserir);
        connect(rs, &RecordSet::rowRemoved, this, atualizarInserir);
    }
    atualizarInserir();
    connect(aInserirEdicaoCE, &QAction::triggered, this, [this] {
        executar([this] {
            RecordSet &rs = registros();
            if (rs.state() != DataState::Browse) {
                // A pending edit is posted first so the code read below is the saved one.
                rs.post();
            }
            InserirEdicoesNaChamada(this->dm(), {rs.fieldByName(QStringLiteral("CODIGO")).asInteger()});
        });
    });
    connect(aInserirEdicaoCETodos, &QAction::triggered, this, [this] {
        executar([this] {
            RecordSet &rs = registros();
            if (rs.state() != DataState::Browse) {
                rs.post();
            }
            QList<int> codigos;
            const int campo = rs.fieldByName(QStringLiteral("CODIGO")).index();
            // Reads the CODIGO of every row by index through valueAt, so the current row does not
            // move.
            for (int i = 0; i < rs.recordCount(); ++i) {
                codigos << rs.valueAt(i, campo).toInt();
            }
            // The question is asked only when a return call is known (CEID > 0) and a prompt
            // exists; otherwise the codes go in unasked. With 3 rows and return call 15 it reads
            // "Inserir 3 edições na chamada encalhe 15?"; any answer but Ok stops here.
            if (this->dm().ultimos.CEID > 0 && this->dm().prompt()
                && this->dm().prompt()->mensagem(aInserirEdicaoCETodos->text(),
                                                 QStringLiteral("Inserir %1 %2 na chamada encalhe %3?")
                                                     .arg(codigos.size())
                                                     .arg(codigos.size() == 1 ? QStringLiteral("edição")
                                                                              : QStringLiteral("edições"))
                                                     .arg(this->dm().ultimos.CECodigo),
                                                 Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
                       != Prompt::Ok) {
                return;
            }
            InserirEdicoesNaChamada(this->dm(), codigos);
        });
    });
    aCapa = acao("aCapa", QStringLiteral("..."));
    aCapa->setToolTip(QStringLiteral("Capa"));
    aDownloadCapa = acao("aDownloadCapa", QStringLiteral("Download Capa"));
    // Both work on the list's editions: enabled while it has rows.
    for (QAction *a : {aCapa, aDownloadCapa}) {
        a->setEnabled(aRota->isEnabled());
        connect(aRota, &QAction::enabledChanged, a, &QAction::setEnabled);
    }
    connect(aCapa, &QAction::triggered, this, [this] { executar([this] { aCapaExecute(); }); });
    connect(aDownloadCapa, &QAction::triggered, this, [this] { executar([this] { aDownloadCapaExecute(); }); });
    // Returns the chosen path, or an empty string when the dialog is cancelled or no file is
    // chosen, which aCapaExecute treats as no change.
    escolherArquivoCapa = [this](const QString &pasta, const QString &nome) {
        QFileDialog dialogo(this, QStringLiteral("Capa"), pasta);
        dialogo.setObjectName(QStringLiteral("dlgCapa"));
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setNameFilter(QStringLiteral("Arquivo Imagem (*.jpg)"));
        dialogo.setDefaultSuffix(QStringLiteral("jpg"));
        dialogo.selectFile(nome);
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialogo.selectedFiles().first();
    };
    // The product file of an electronic-invoice issuer, offered by this
    // window only.
    formatosExtras.append({QStringLiteral("NFe (*.txt)"), QStringLiteral("txt"),
                           [this](const QString &arquivo) { GravarProdutoNFe(registros(), arquivo); }});

    // The cadastro menu gets the window's own actions after a separator.
    pmCadastro->addSeparator();
    pmCadastro->addAction(aPintarVenda);
    pmCadastro->addAction(aDownloadCapa);
    pmCadastro->addAction(aInserirEdicaoCE);
    pmCadastro->addAction(aInserirEdicaoCETodos);
    pmCadastro->addAction(aRelatorioExtratoEdicao);
    connect(aPintarVenda, &QAction::toggled, this, [this](bool ligado) { pintarVenda(ligado); });

    aProduto = novoSeletor("aProduto", QStringLiteral("F6"), QStringLiteral("Produto"), QKeySequence(Qt::Key_F6));
    aFornecedor = novoSeletor("aFornecedor", QStringLiteral("F5"), QStringLiteral("Fornecedor"), QKeySequence(Qt::Key_F5));
    aAutor = novoSeletor("aAutor", QStringLiteral("F8"), QStringLiteral("Autor"), QKeySequence(Qt::Key_F8));
    aAssunto = novoSeletor("aAssunto", QStringLiteral("F10"), QStringLiteral("Assunto"), QKeySequence(Qt::Key_F10));
    aNota = novoSeletor("aNota", QStringLiteral("F11"), QStringLiteral("Nota"), QKeySequence(Qt::Key_F11));
    aCE = novoSeletor("aCE", QStringLiteral("F12"), QStringLiteral("Chamada Encalhe"), QKeySequence(Qt::Key_F12));
    aEditora = novoSeletor("aEditora", QStringLiteral("Ctrl E"), QStringLiteral("Editora"),
                           QKeySequence(Qt::CTRL | Qt::Key_E));
    aGrupo = novoSeletor("aGrupo", QStringLiteral("Ctrl G"), QStringLiteral("Grupo"), QKeySequence(Qt::CTRL | Qt::Key_G));
    // nome is a string literal, so the pointer captured in the factory stays valid for the
    // window's life.
    const auto fabrica = [this](const char *nome) {
        return [this, nome]() -> TfCadastro * { return criarCadastro(QString::fromLatin1(nome), this->dm()); };
    };
    // escolher indexes this list by Catalogo, so each entry has to sit at its Catalogo's index.
    // The last member names the edition field whose code the picked window opens on; only notes
    // and return calls have one.
    m_ligacoes = {
        {dm().cdsFornecedor, eFornecedorDe, eFornecedorAte, fabrica("fFornecedor"), nullptr},
        {dm().cdsEditora, eEditoraDe, eEditoraAte, [this]() -> TfCadastro * { return new TfEditora(this->dm()); }, nullptr},
        {dm().cdsAutor, eAutorDe, eAutorAte, [this]() -> TfCadastro * { return new TfAutor(this->dm()); }, nullptr},
        {dm().cdsAssunto, eAssuntoDe, eAssuntoAte, [this]() -> TfCadastro * { return new TfAssunto(this->dm()); }, nullptr},
        {dm().cdsGrupo, eGrupoDe, eGrupoAte, [this]() -> TfCadastro * { return new TfGrupo(this->dm()); }, nullptr},
        {dm().cdsNota, eNotaDe, eNotaAte, fabrica("fNota"), "NOTA_CODIGO"},
        {dm().cdsCE, eCEDe, eCEAte, fabrica("fCE"), "CE_CODIGO"},
    };
    connect(aProduto, &QAction::triggered, this, [this] { escolherProduto(); });
    const std::pair<QAction *, Catalogo> seletores[] = {
        {aFornecedor, Fornecedor}, {aEditora, Editora}, {aAutor, Autor}, {aAssunto, Assunto},
        {aGrupo, Grupo},           {aNota, Nota},       {aCE, CE}};
    for (const auto &[a, c] : seletores) {
        // c = c copies the catalogue, since a structured binding cannot be captured directly in
        // C++17.
        connect(a, &QAction::triggered, this, [this, c = c] { escolher(c); });
    }
    // aColar comes from the frame; the paste runs inside executar.
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });
}

// Form tab
void TfEdicao::criarFormulario()
{
    m_formulario = new QFormLayout(tsFormulario);
    // Unlike Documento's helper, the object name keeps the field's name as it is: "dbe" followed
    // by "PRODUTO_CODIGO", for instance.
    const auto campo = [this](const char *nome, const QString &rotulo, const QString &dica = QString()) {
        auto *e = new TDBEdit(tsFormulario);
        const QString n = QString::fromLatin1(nome);
        e->setObjectName(QStringLiteral("dbe") + n);
        e->setDataField(&registros(), n);
        e->setPrompt(this->dm().prompt());
        e->setToolTip(dica);
        m_formulario->addRow(rotulo, e);
        return e;
    };
    TDBEdit *produto = campo("PRODUTO_CODIGO", QStringLiteral("&Produto Código"), QStringLiteral("Código Produto"));
    campo("PRODUTO_NOME", QStringLiteral("Produto &Nome"), QStringLiteral("Nome Produto"));
    campo("PRODUTO_CODIGOF", QStringLiteral("Produto Códigof"),
          QStringLiteral("Códigof Produto\r\nDefinido pelo fornecedor"));
    // Filled by the program, so read-only and in the information colour.
    TDBEdit *codigo = campo("CODIGO", QStringLiteral("&Código"), QStringLiteral("Código Edição\r\nPreenchimento automático"));
    codigo->setSomenteLeitura(true);
    Colorir(codigo, CorInformacao());
    TDBEdit *codigof = campo(
        "CODIGOF", QStringLiteral("Códigof"),
        QStringLiteral("Códigof Edição\r\nDefinido pelo fornecedor\r\nSe não informar, será igual ao código"));
    // The code colour marks the distributor's code, which the user types.
    Colorir(codigof, QColor::fromRgb(CorCodigo));
    campo("TITULO_CAPA", QStringLiteral("&Título Capa"));
    campo("EDICAO_CAPA", QStringLiteral("&Edição Capa"));
    campo("CODIGO_BARRAS", QStringLiteral("Código &Barras"));
    campo("ISBN", QStringLiteral("&ISBN"));
    campo("PRECO", QStringLiteral("P&reço"));
    campo("LANCAMENTO", QStringLiteral("&Lançamento"));
    campo("RECOLHIMENTO", QStringLiteral("Recol&himento"));
    auto *tipo = new TDBComboBox(tsFormulario);
    tipo->setObjectName(QStringLiteral("dbcbTipoRecolhimento"));
    tipo->setItems({QStringLiteral("Parcial"), QStringLiteral("Total")});
    tipo->setDataField(&registros(), QStringLiteral("TIPO_RECOLHIMENTO"));
    tipo->setPrompt(dm().prompt());
    m_formulario->addRow(QStringLiteral("Tipo Recolhimento"), tipo);
    campo("REMESSA", QStringLiteral("Remessa"));
    campo("ENCALHE", QStringLiteral("Encalhe"));
    campo("VENDA", QStringLiteral("Venda"));
    campo("PAGO", QStringLiteral("Pago"));
    TDBEdit *capa = campo(
        "CAPA", QStringLiteral("Capa"),
        QStringLiteral("Informar o nome do arquivo sem a extensão jpg.\r\nO arquivo jpg deve estar na pasta capa que \r\n"
                       "esta configurado no menu arquivo e configurar\r\nsistema."));
    {
        // The chooser's button beside the cover name.
        int linha = -1;
        // papel is only an output of getWidgetPosition; the row index is what is used.
        QFormLayout::ItemRole papel;
        m_formulario->getWidgetPosition(capa, &linha, &papel);
        // The label stays in its row; the edit moves into the box, which takes the row's field
        // place.
        m_formulario->removeWidget(capa);
        auto *caixa = new QWidget(tsFormulario);
        auto *h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(capa, 1);
        auto *bCapa = new QToolButton(caixa);
        bCapa->setObjectName(QStringLiteral("bCapa"));
        bCapa->setDefaultAction(aCapa);
        h->addWidget(bCapa);
        m_formulario->setWidget(linha, QFormLayout::FieldRole, caixa);
    }
    campo("OBSERVACAO", QStringLiteral("&Observação"));
    const std::pair<const char *, QString> leitura[] = {
        {"NOTA_CODIGO", QString()},
        {"CE_CODIGO", QString()},
        {"ESTOQUE", QString()},
        {"PERDIDO", QString()},
        {"MINIMO", QStringLiteral("Estoque mínimo")},
        {"DESCONTO", QString()},
        {"REMESSA_BRUTO", QStringLiteral("Total bruto remessa")},
        {"REMESSA_LIQUIDO", QStringLiteral("Total líquido remessa")},
        {"ENCALHE_BRUTO", QStringLiteral("Total bruto encalhe")},
        {"ENCALHE_LIQUIDO", QStringLiteral("Total líquido encalhe")},
        {"VENDA_BRUTO", QStringLiteral("Total bruto venda")},
        {"VENDA_LIQUIDO", QStringLiteral("Total líquido venda")},
    };
    for (const auto &[nome, dica] : leitura) {
        const Field *f = registros().findField(QString::fromLatin1(nome));
        // The label is the field's displayLabel when the field exists, else the raw name. The form
        // is built before criarLista relabels NOTA_CODIGO and CE_CODIGO, so those labels keep
        // their earlier text here.
        TDBEdit *e = campo(nome, f ? f->displayLabel : QString::fromLatin1(nome), dica);
        e->setSomenteLeitura(true);
        Colorir(e, CorInformacao());
    }
    // Focus given to the window lands on the product code.
    setFocusProxy(produto);
}

// List tab
void TfEdicao::criarLista()
{
    // Id columns are hidden only when the grid has them.
    for (const char *nome : {"ID", "PRODUTO_ID", "NOTA_ID", "CE_ID"}) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(nome));
        if (c >= 0) {
            dbgLista->setColunaVisivel(c, false);
        }
    }
    // Found columns are moved to positions 0, 1, 2 in ColunasLista's order, and a missing name
    // takes no position: without PRODUTO_CODIGOF, PRODUTO_NOME goes to position 1.
    int posicao = 0;
    for (const char *nome : ColunasLista) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(nome));
        if (c >= 0) {
            dbgLista->moverColuna(c, posicao++);
        }
    }
    // The list names the edition's own codes apart from the product's.
    const std::pair<const char *, const char *> titulos[] = {
        {"CODIGO", "Edição Código"},
        {"CODIGOF", "Edição Códigof"},
        {"NOTA_CODIGO", "Nota"},
        {"CE_CODIGO", "Chamada Encalhe"},
    };
    for (const auto &[nome, titulo] : titulos) {
        if (Field *f = registros().findField(QString::fromLatin1(nome))) {
            // Changing displayLabel changes the field's label wherever it is shown from then on.
            f->displayLabel = QString::fromUtf8(titulo);
        }
    }
}

// Cover tab
void TfEdicao::criarCapa()
{
    tsCapa = new QWidget;
    tsCapa->setObjectName(QStringLiteral("tsCapa"));
    imgCapa = new TImagemCapa(tsCapa);
    imgCapa->setObjectName(QStringLiteral("imgCapa"));
    (new QVBoxLayout(tsCapa))->addWidget(imgCapa);
    pcCadastro->adicionar(tsCapa, QStringLiteral("Capa"), false);
    // Connected after the frame's own handler, which shows the buttons on
    // every tab but the search: the picture takes the whole window.
    connect(pcCadastro, &QTabWidget::currentChanged, this, [this](int indice) {
        const bool capa = pcCadastro->widget(indice) == tsCapa;
        // On the cover tab the buttons hide and the cover is reloaded for the current row; on any
        // other tab the tooltip font is put back.
        if (capa) {
            pBotoes->setVisible(false);
            mostrarCapa();
        } else {
            restaurarFonteDica();
        }
    });

    // Matches aPintarVenda starting checked.
    pintarVenda(true);
    // Brings the search button in line with the action.
    atualizarPesquisar();
}

TImagemCapa::TImagemCapa(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(64, 64);
}

void TImagemCapa::setImagem(const QImage &imagem)
{
    m_imagem = imagem;
    // Repaints with the new image; an empty QImage leaves the area blank.
    update();
}

const QImage &TImagemCapa::imagem() const
{
    return m_imagem;
}

void TImagemCapa::paintEvent(QPaintEvent *)
{
    // Nothing is drawn for a null image.
    if (m_imagem.isNull()) {
        return;
    }
    // Fits the image inside the widget keeping its shape and centres it: a 400 × 600 cover in a
    // 300 × 300 widget is drawn at 200 × 300, 50 pixels in from each side.
    const QSize tamanho = m_imagem.size().scaled(size(), Qt::KeepAspectRatio);
    QRect area(QPoint(), tamanho);
    area.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_imagem);
}

void TfEdicao::mostrarCapa()
{
    // The hint lines are aligned on their colons: a fixed-pitch font while
    // the tab shows (the previous font returns when another tab shows or the
    // window hides).
    if (!m_fonteDica) {
        m_fonteDica = QToolTip::font();
    }
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    fixa.setFixedPitch(true);
    QToolTip::setFont(fixa);
    // Cleared first, so any early return leaves an empty picture and no stale hint.
    imgCapa->setImagem(QImage());
    imgCapa->setToolTip(QString());
    const RecordSet &rs = registros();
    if (!rs.active() || rs.isEmpty()) {
        return;
    }
    const auto valor = [&rs](const char *nome) { return rs.fieldByName(QString::fromLatin1(nome)).asString(); };
    const QString capa = valor("CAPA").trimmed();
    if (capa.isEmpty()) {
        return;
    }
    QImageReader leitor(ArquivoCapa(dm().config.PastaCapa, capa));
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        // A file that cannot be read leaves the picture empty, with the reader's error as its
        // hint.
        imgCapa->setToolTip(leitor.errorString());
        return;
    }
    imgCapa->setImagem(imagem);
    const std::pair<const char *, const char *> linhas[] = {
        {"Código Produto..: ", "PRODUTO_CODIGO"}, {"Códigof Produto.: ", "PRODUTO_CODIGOF"},
        {"Nome Produto....: ", "PRODUTO_NOME"},   {"Código Edição...: ", "CODIGO"},
        {"Códigof Edição..: ", "CODIGOF"},        {"Título Capa.....: ", "TITULO_CAPA"},
        {"Edição Capa.....: ", "EDICAO_CAPA"},    {"Código Barras...: ", "CODIGO_BARRAS"},
    };
    QStringList dica;
    for (const auto &[rotulo, nome] : linhas) {
        dica << QString::fromUtf8(rotulo) + valor(nome);
    }
    imgCapa->setToolTip(dica.join(u'\n'));
}

void TfEdicao::aCapaExecute()
{
    RecordSet &rs = registros();
    // The dialog opens in the configured folder with the current cover name preselected.
    const QString escolhido = escolherArquivoCapa(dm().config.PastaCapa,
                                                  rs.fieldByName(QStringLiteral("CAPA")).asString().trimmed());
    if (escolhido.isEmpty()) {
        return;
    }
    QString nome = QFileInfo(escolhido).fileName();
    // The name is stored without its extension: "capa01.JPG" becomes "capa01"; any other extension
    // stays.
    if (nome.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
        nome.chop(4);
    }
    // An edit already in progress is kept; only a browsing row is put into edit.
    if (rs.state() != DataState::Edit && rs.state() != DataState::Insert) {
        rs.edit();
    }
    rs.fieldByName(QStringLiteral("CAPA")).setText(nome);
}

void TfEdicao::aDownloadCapaExecute()
{
    RecordSet &rs = registros();
    // Pending changes are posted so the covers fetched match the saved names.
    if (rs.state() != DataState::Browse) {
        rs.post();
    }
    QList<EdicaoCapa> edicoes;
    const int capa = rs.fieldByName(QStringLiteral("CAPA")).index();
    const int nome = rs.fieldByName(QStringLiteral("PRODUTO_NOME")).index();
    // Every listed row is sent with its cover name and product name, empty names included.
    for (int i = 0; i < rs.recordCount(); ++i) {
        edicoes.append({rs.valueAt(i, capa).toString(), rs.valueAt(i, nome).toString()});
    }
    QStringList faltas;
    {
        auto progresso = ui::progresso(aDownloadCapa->text(), int(edicoes.size()));
        // While this is set, podeFechar cancels instead of closing.
        m_baixando = progresso.get();
        // Runs on every way out of the block, an exception included, clearing the marker and
        // putting the title back.
        const auto fim = qScopeGuard([this] {
            m_baixando = nullptr;
            setWindowTitle(QStringLiteral("Edição"));
        });
        // BaixarCapas returns the names it could not fetch and reports its progress through the
        // window title.
        faltas = BaixarCapas(dm().config.PastaCapa, edicoes, *progresso,
                             [this](const QString &texto) { setWindowTitle(texto); });
    }
    if (m_fecharAoTerminar) {
        // The user closed the window meanwhile: it closes now, unasked.
        m_fecharAoTerminar = false;
        close();
        return;
    }
    // The count goes in the message and the missing names go in its detail, one per line.
    if (!faltas.isEmpty() && dm().prompt()) {
        dm().prompt()->informacao(QStringLiteral("Capa não encontrada: %1").arg(faltas.size()), faltas.join(u'\n'));
    }
}

void TfEdicao::restaurarFonteDica()
{
    // Nothing happens when no font was saved; the reset lets the next visit to the cover tab save
    // again.
    if (m_fonteDica) {
        QToolTip::setFont(*m_fonteDica);
        m_fonteDica.reset();
    }
}

void TfEdicao::hideEvent(QHideEvent *event)
{
    // The tooltip font is the application's: other windows get theirs back.
    restaurarFonteDica();
    TfCadastro::hideEvent(event);
}

bool TfEdicao::podeFechar()
{
    if (m_baixando) {
        // Closing in the middle of the download: the loop stops at once and
        // closes the window when it has left (never under its feet).
        m_baixando->cancelar();
        m_fecharAoTerminar = true;
        return false;
    }
    return TfCadastro::podeFechar();
}


namespace {

bool temRegistro(const RecordSet *rs)
{
    // False for a null, closed or empty record set.
    return rs && rs->active() && !rs->isEmpty();
}

} // namespace

void TfEdicao::aRelatorioExtratoEdicaoExecute()
{
    ExtratoEdicao extrato;
    {
        // The wait cursor lasts only while the statement is read.
        ui::CursorEspera espera;
        // Reads the statement for the current row's ID.
        extrato = LerExtratoEdicao(dm(), registros().fieldByName(QStringLiteral("ID")).asLargeInt());
    }
    // The report module lives only for this call.
    TdmR dmR(dm());
    PrepararExtratoEdicao(dmR, extrato);
    dmR.Executar();
}

void TfEdicao::escolherProduto()
{
    RecordSet &rs = registros();
    std::unique_ptr<TfProduto> janela(new TfProduto(dm()));
    const TRegistrosDeVolta volta(janela->registros());
    // Opens on the current edition's product, or on code 0 when the list has no row.
    janela->Codigo = temRegistro(&rs) ? rs.fieldByName(QStringLiteral("PRODUTO_CODIGO")).asInteger() : 0;
    mostrarModal(*janela);
    // The window is destroyed before its result is read from cdsProduto.
    janela.reset();

    executar([&] {
        RecordSet *p = dm().cdsProduto;
        if (!temRegistro(p)) {
            return;
        }
        const Field &codigo = p->fieldByName(QStringLiteral("CODIGO"));
        // With the focus on a product field of the record while a new edition is being inserted,
        // and a product with a positive code chosen, the product goes into the edition. Otherwise
        // the focused search edit gets the matching product value, and any other focus gets
        // nothing.
        if (focoNoRegistro({QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_CODIGOF"),
                            QStringLiteral("PRODUTO_NOME")})
            && rs.state() == DataState::Insert && codigo.asInteger() > 0) {
            ProdutoNaEdicao(rs, *p, true);
            return;
        }
        QWidget *foco = focusWidget();
        if (foco == eProdutoCodigoDe || foco == eProdutoCodigoAte) {
            static_cast<QLineEdit *>(foco)->setText(codigo.asString());
        } else if (foco == eProdutoCodigofDe || foco == eProdutoCodigofAte) {
            static_cast<QLineEdit *>(foco)->setText(p->fieldByName(QStringLiteral("CODIGOF")).asString());
        } else if (foco == eProdutoNome) {
            eProdutoNome->setText(p->fieldByName(QStringLiteral("NOME")).asString());
        }
    });
}

void TfEdicao::escolher(Catalogo c)
{
    const Ligacao &l = m_ligacoes[c];
    std::unique_ptr<TfCadastro> janela(l.criar());
    // A factory that gives no window ends the choice.
    if (!janela) {
        return;
    }
    const TRegistrosDeVolta volta(janela->registros());
    RecordSet &rs = registros();
    // Only links with a code field, notes and return calls, open on the current edition's code.
    if (l.campoCodigo && temRegistro(&rs)) {
        janela->Codigo = rs.fieldByName(QString::fromLatin1(l.campoCodigo)).asInteger();
    }
    mostrarModal(*janela);
    janela.reset();

    // Nothing is taken when the catalogue has no current row.
    if (!temRegistro(l.catalogo)) {
        return;
    }
    const QString codigo = l.catalogo->fieldByName(QStringLiteral("CODIGO")).asString();
    // Only the focused edit of the range is filled; with the focus elsewhere the choice is
    // dropped.
    if (focusWidget() == l.de) {
        l.de->setText(codigo);
    } else if (focusWidget() == l.ate) {
        l.ate->setText(codigo);
    }
}

void TfEdicao::colar()
{
    RecordSet &rs = registros();
    RecordSet *p = dm().cdsProduto;
    // Pasting into a product field of an edited or inserted edition copies the current product,
    // passing false where escolherProduto passes true.
    if (focoNoRegistro({QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME")})
        && (rs.state() == DataState::Edit || rs.state() == DataState::Insert) && temRegistro(p)
        && p->fieldByName(QStringLiteral("CODIGO")).asInteger() > 0) {
        ProdutoNaEdicao(rs, *p, false);
        return;
    }
    QWidget *foco = focusWidget();
    // Returns true as soon as the focus is one of the edits, even when the source has no row and
    // nothing is pasted, so the search stops at the first match.
    const auto colarCampo = [foco](std::initializer_list<QLineEdit *> edits, const RecordSet *origem, const char *campo) {
        for (QLineEdit *e : edits) {
            if (e == foco) {
                if (temRegistro(origem)) {
                    e->setText(origem->fieldByName(QString::fromLatin1(campo)).asString());
                }
                return true;
            }
        }
        return false;
    };
    // Product edits are tried first, then each catalogue range in m_ligacoes's order.
    if (colarCampo({eProdutoCodigoDe, eProdutoCodigoAte}, p, "CODIGO")
        || colarCampo({eProdutoCodigofDe, eProdutoCodigofAte}, p, "CODIGOF") || colarCampo({eProdutoNome}, p, "NOME")) {
        return;
    }
    for (const Ligacao &l : std::as_const(m_ligacoes)) {
        if (colarCampo({l.de, l.ate}, l.catalogo, "CODIGO")) {
            return;
        }
    }
}


QString TfEdicao::comandoFiltro() const
{
    QString sql = painel->comandoFiltro();
    // The panel's text ends with its WHERE part (or nothing): the date and
    // stock conditions follow in the same way.
    const int base = SelectTodos.size();
    // Splits at the first "WHERE ": for SelectTodos + "JOIN AUTOR A ON A.ID = E.AUTOR_ID WHERE
    // E.CODIGO >= :CODIGO_DE ", the joins part ends before WHERE and the where part keeps WHERE
    // with its conditions. With no WHERE, all of it is joins.
    QString resto = sql.mid(base);
    const int w = resto.indexOf(QLatin1String("WHERE "));
    QString juncoes = w >= 0 ? resto.left(w) : resto;
    QString where = w >= 0 ? resto.mid(w) : QString();
    const QString estoque = cbEstoque->currentIndex() >= 0 ? cbEstoque->currentText() : QString();
    // S keeps editions whose REMESSA minus ENCALHE minus the larger of VENDA and PAGO is above
    // zero, and N keeps those where it is zero. Remessa 10, encalhe 3, venda 5 and pago 6 give 10
    // − 3 − 6 = 1, so the edition is in stock. With no choice neither condition is added.
    AdicionarCondicao(estoque == u"S", where,
                      QStringLiteral("EXISTS(SELECT 1 FROM EDICAO X WHERE E.ID = X.ID AND X.REMESSA - X.ENCALHE - "
                                     "MAXVALUE(X.VENDA, X.PAGO) > 0) "));
    AdicionarCondicao(estoque == u"N", where,
                      QStringLiteral("EXISTS(SELECT 1 FROM EDICAO X WHERE E.ID = X.ID AND X.REMESSA - X.ENCALHE - "
                                     "MAXVALUE(X.VENDA, X.PAGO) = 0) "));
    return SelectTodos + juncoes + where;
}

QVariantMap TfEdicao::parametrosFiltro() const
{
    // The stock conditions take no parameters, so the panel's are all that is needed.
    return painel->parametrosFiltro();
}

void TfEdicao::pesquisar()
{
    // The other modes run the panel's own search.
    if (!painel->rbFiltro->isChecked()) {
        painel->pesquisar();
        return;
    }
    if (!aPesquisar->isEnabled() || !aPesquisarExecute()) {
        return;
    }
    RecordSet &rs = registros();
    // executar's result tells whether the reopening ran through; only then is the result shown.
    const bool aberto = executar([&] {
        ui::CursorEspera espera;
        rs.close();
        rs.commandText = comandoFiltro();
        rs.params = parametrosFiltro();
        rs.open();
    });
    if (aberto) {
        mostrarResultadoPesquisa();
    }
}

void TfEdicao::atualizarPesquisar()
{
    // Filter mode with a stock choice enables searching even when the panel has it off; the
    // isEnabled check keeps this from re-raising changed endlessly.
    if (painel->rbFiltro->isChecked() && cbEstoque->currentIndex() >= 0 && !aPesquisar->isEnabled()) {
        aPesquisar->setEnabled(true);
    }
    // The panel's button follows the action in every case.
    painel->bPesquisar->setEnabled(aPesquisar->isEnabled());
}

bool TfEdicao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == cbEstoque) {
        painel->rbFiltro->setChecked(true);
    }
    return TfCadastro::eventFilter(watched, event);
}

// Installs a cell painter for the grid. It gives read-only and calculated cells the information
// background and the listed code columns the code colour. While ligado is on, it also colours
// every cell's text from the row's REMESSA and VENDA through CorVenda.
void PintarVenda(TMDBGrid *grade, bool ligado, const QStringList &codigos)
{
    grade->setDesenhoCelula([grade, ligado, codigos](QPainter *painter, const QStyleOptionViewItem &opcao,
                                                     const QModelIndex &indice) {
        const Field *f = grade->campoDaColuna(indice.column());
        RecordSet *rs = grade->recordSet();
        // Selected and current cells, and cells without a field or record set, get no colouring
        // from this painter.
        if (!f || !rs || (opcao.state & QStyle::State_Selected) || indice == grade->currentIndex()) {
            return;
        }
        QStyleOptionViewItem o(opcao);
        if (f->readOnly || f->calculated || grade->modelo()->isReadOnlyColumn(f)) {
            o.backgroundBrush = CorInformacao();
        } else if (codigos.contains(f->name())) {
            o.backgroundBrush = QColor::fromRgb(CorCodigo);
        } else if (!ligado) {
            // With painting off, ordinary columns get nothing.
            return;
        }
        if (ligado) {
            // Read from the painted row by index, not from the current record.
            const int remessa = rs->valueAt(indice.row(), rs->fieldByName(QStringLiteral("REMESSA")).index()).toInt();
            const int venda = rs->valueAt(indice.row(), rs->fieldByName(QStringLiteral("VENDA")).index()).toInt();
            o.palette.setColor(QPalette::Text, CorVenda(remessa, venda));
        }
        if (o.backgroundBrush.style() == Qt::NoBrush) {
            // A cell with no background set yet gets the palette's base, so the default drawing
            // has a fill under the coloured text.
            o.backgroundBrush = o.palette.base();
        }
        grade->desenharCelulaPadrao(painter, o, indice);
    });
}

void TfEdicao::pintarVenda(bool ligado)
{
    // CODIGOF is the highlighted code column, as in the form.
    PintarVenda(dbgLista, ligado, {QStringLiteral("CODIGOF")});
}

void TfEdicao::showEvent(QShowEvent *event)
{
    TfCadastro::showEvent(event);
    // The counters and the price are the server's: only SYSDBA corrects them.
    // The edits and the list's columns are locked, not the fields, so that
    // cloning and importing still copy the values the row had.
    const bool bloquear = dm().sessao.Usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
    for (const char *nome : Contadores) {
        modelo->setReadOnlyColumn(QString::fromLatin1(nome), bloquear);
        if (TDBEdit *e = edit(QString::fromLatin1(nome))) {
            e->setSomenteLeitura(bloquear);
            // Unlocked edits get the palette's base colour back.
            Colorir(e, bloquear ? CorInformacao() : QPalette().color(QPalette::Base));
        }
    }
    if (TDBEdit *e = edit(QStringLiteral("PRODUTO_CODIGO"))) {
        // The product code takes the focus after the base's handling, when the form has that edit.
        e->setFocus();
    }
}
