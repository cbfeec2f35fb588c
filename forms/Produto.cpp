/*
 * Builds the product registration window and wires up its catalogue references. The constructor
 * creates the data-aware edits, lays them out in a grid with a picker button per reference, and
 * fills m_ligacoes with one entry per Referencia. Each entry ties a column prefix to its catalogue
 * record set, its form edits, its list columns, its pair of search edits and a factory for the
 * picker window. escolher and colar both pick their target from the focus. focoNoRegistro tells
 * whether the product record is meant, and copiar then writes ID, CODIGO and NOME into it.
 * Otherwise the catalogue's code goes into the focused From/To search edit.
 */
#include "forms/Produto.h"

#include "forms/Janelas.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <memory>
#include <tuple>

// Every form edit is created on the form tab and bound to a field of this window's record set, so
// the field name must exist in cdsProduto.
TDBEdit *TfProduto::novoEdit(const char *nome, const QString &campo)
{
    auto *e = new TDBEdit(tsFormulario);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDataField(&registros(), campo);
    e->setPrompt(dm().prompt());
    return e;
}

TfProduto::TfProduto(TdmA &dm, QWidget *parent) : TfCadastro(dm, QStringLiteral("fProduto"), *dm.cdsProduto, parent)
{
    setWindowTitle(QStringLiteral("Produto"));

    usarConsulta(QStringLiteral("cdsProduto"));

    // --- Search criteria -------------------------------------------------
    painel = new TPainelPesquisa(*this, QStringLiteral("Produto"), QStringLiteral("PRODUTO"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // The code, supplier's code and name edits are looked up by object name and stored into the
    // member pointers, so each name must match a criterion the panel created.
    painel->adicionarCriterios(criteriosPesquisa(objectName()));
    painel->ligar({{&eCodigoDe, "eCodigoDe"},
                   {&eCodigoAte, "eCodigoAte"},
                   {&eCodigofDe, "eCodigofDe"},
                   {&eCodigofAte, "eCodigofAte"},
                   {&eNome, "eNome"}});
    painel->ligarCatalogos(*this);

    // --- Actions ---------------------------------------------------------
    aFornecedor = novoSeletor("aFornecedor", QStringLiteral("F5"), QString(), QKeySequence(Qt::Key_F5));
    aAutor = novoSeletor("aAutor", QStringLiteral("F8"), QString(), QKeySequence(Qt::Key_F8));
    aAssunto = novoSeletor("aAssunto", QStringLiteral("F10"), QString(), QKeySequence(Qt::Key_F10));
    aEditora = novoSeletor("aEditora", QStringLiteral("Ctrl E"), QString(), QKeySequence(Qt::CTRL | Qt::Key_E));
    aGrupo = novoSeletor("aGrupo", QStringLiteral("Ctrl G"), QString(), QKeySequence(Qt::CTRL | Qt::Key_G));

    // --- Form --------------------------------------------------------------
    dbeCodigo = novoEdit("dbeCodigo", QStringLiteral("CODIGO"));
    dbeCodigo->setToolTip(QStringLiteral("Código Produto\nPreenchimento Automático"));
    Colorir(dbeCodigo, CorInformacao());
    dbeNome = novoEdit("dbeNome", QStringLiteral("NOME"));
    dbeCodigof = novoEdit("dbeCodigof", QStringLiteral("CODIGOF"));
    dbeCodigof->setToolTip(
        QStringLiteral("Códigof Produto\nDefinido pelo fornecedor\nSe não informar, será igual ao código"));
    Colorir(dbeCodigof, QColor::fromRgb(CorCodigo));
    dbeFornecedorCodigo = novoEdit("dbeFornecedorCodigo", QStringLiteral("FORNECEDOR_CODIGO"));
    dbeFornecedorCodigof = novoEdit("dbeFornecedorCodigof", QStringLiteral("FORNECEDOR_CODIGOF"));
    dbeFornecedorCodigof->setToolTip(QStringLiteral("Códigof Fornecedor"));
    dbeFornecedorNome = novoEdit("dbeFornecedorNome", QStringLiteral("FORNECEDOR_NOME"));
    dbeEditoraCodigo = novoEdit("dbeEditoraCodigo", QStringLiteral("EDITORA_CODIGO"));
    dbeEditoraNome = novoEdit("dbeEditoraNome", QStringLiteral("EDITORA_NOME"));
    dbeAutorCodigo = novoEdit("dbeAutorCodigo", QStringLiteral("AUTOR_CODIGO"));
    dbeAutorNome = novoEdit("dbeAutorNome", QStringLiteral("AUTOR_NOME"));
    dbeAssuntoCodigo = novoEdit("dbeAssuntoCodigo", QStringLiteral("ASSUNTO_CODIGO"));
    dbeAssuntoNome = novoEdit("dbeAssuntoNome", QStringLiteral("ASSUNTO_NOME"));
    dbeGrupoCodigo = novoEdit("dbeGrupoCodigo", QStringLiteral("GRUPO_CODIGO"));
    dbeGrupoNome = novoEdit("dbeGrupoNome", QStringLiteral("GRUPO_NOME"));
    dbeCodigoBarras = novoEdit("dbeCodigoBarras", QStringLiteral("CODIGO_BARRAS"));
    dbeISBN = novoEdit("dbeISBN", QStringLiteral("ISBN"));
    dbePreco = novoEdit("dbePreco", QStringLiteral("PRECO"));
    dbeDesconto = novoEdit("dbeDesconto", QStringLiteral("DESCONTO"));
    dbeDesconto->setToolTip(QStringLiteral("Desconto aplicado sobre o preço de venda.\n"
                                           "Percentual de lucro sobre o preço de venda.\n"
                                           "Exemplo: \n"
                                           "Produto comprado por $0,96, vendido por $1,20, \n"
                                           "lucro $0,24 e desconto 20,00 = 0,24 : 1,20 x 100"));
    dbeMinimo = novoEdit("dbeMinimo", QStringLiteral("MINIMO"));
    dbeMinimo->setToolTip(QStringLiteral("Estoque mínimo"));
    dbeLocalizacao = novoEdit("dbeLocalizacao", QStringLiteral("LOCALIZACAO"));
    dbeObservacao = novoEdit("dbeObservacao", QStringLiteral("OBSERVACAO"));

    auto *grade = new QGridLayout(tsFormulario);
    int linha = 0;
    // Each label is the buddy of its edit, so a mnemonic in the label text moves the focus to that
    // edit.
    const auto rotulo = [this](const QString &texto, QWidget *buddy) {
        auto *l = new QLabel(texto, tsFormulario);
        l->setBuddy(buddy);
        return l;
    };
    const auto simples = [&](const QString &texto, QWidget *w) {
        grade->addWidget(rotulo(texto, w), linha, 0);
        grade->addWidget(w, linha, 1);
        ++linha;
    };
    // In a reference row the label belongs to the first (code) edit and only the last edit
    // stretches. Example: for the supplier, the code and CODIGOF edits keep their size and the
    // name edit takes the rest.
    const auto referencia = [&](const QString &texto, QVector<QWidget *> edits, QAction *acao) {
        grade->addWidget(rotulo(texto, edits.first()), linha, 0);
        auto *h = new QHBoxLayout;
        for (QWidget *w : edits) {
            h->addWidget(w, w == edits.last() ? 1 : 0);
        }
        auto *b = new QToolButton(tsFormulario);
        // The button is named after its action without the leading "a", so "aFornecedor" gives
        // "sbtFornecedor".
        b->setObjectName(QStringLiteral("sbt") + acao->objectName().mid(1));
        b->setDefaultAction(acao);
        // The button takes no focus, so clicking it leaves the focus on the edit the user was in,
        // which escolher reads to decide where the chosen entry goes.
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
        grade->addLayout(h, linha, 1);
        ++linha;
    };
    simples(QStringLiteral("Código"), dbeCodigo);
    simples(QStringLiteral("Nome"), dbeNome);
    simples(QStringLiteral("Códigof"), dbeCodigof);
    referencia(QStringLiteral("Fornecedor"), {dbeFornecedorCodigo, dbeFornecedorCodigof, dbeFornecedorNome}, aFornecedor);
    referencia(QStringLiteral("Editora"), {dbeEditoraCodigo, dbeEditoraNome}, aEditora);
    referencia(QStringLiteral("Autor"), {dbeAutorCodigo, dbeAutorNome}, aAutor);
    referencia(QStringLiteral("Assunto"), {dbeAssuntoCodigo, dbeAssuntoNome}, aAssunto);
    referencia(QStringLiteral("Grupo"), {dbeGrupoCodigo, dbeGrupoNome}, aGrupo);
    simples(QStringLiteral("Código Barras"), dbeCodigoBarras);
    simples(QStringLiteral("ISBN"), dbeISBN);
    simples(QStringLiteral("Preço"), dbePreco);
    simples(QStringLiteral("Desconto"), dbeDesconto);
    simples(QStringLiteral("Mínimo"), dbeMinimo);
    simples(QStringLiteral("Localização"), dbeLocalizacao);
    simples(QStringLiteral("Observação"), dbeObservacao);
    // The empty stretch row after the last field keeps the rows packed at the top of the tab.
    grade->setRowStretch(linha, 1);
    grade->setColumnStretch(1, 1);
    setFocusProxy(dbeNome);

    // --- References ----------------------------------------------------------
    const auto lista = [](const QString &prefixo, bool codigof) {
        QStringList c{prefixo + QStringLiteral("_CODIGO"), prefixo + QStringLiteral("_NOME")};
        if (codigof) {
            c << prefixo + QStringLiteral("_CODIGOF");
        }
        return c;
    };
    // The entries must stay in the order of the Referencia enum, because escolher indexes this
    // vector with it. The de/ate edit pointers are copied here by value, so the panel must already
    // have set them at this point.
    m_ligacoes = {
        {QStringLiteral("FORNECEDOR"),
         dm.cdsFornecedor,
         {dbeFornecedorCodigo, dbeFornecedorNome, dbeFornecedorCodigof},
         lista(QStringLiteral("FORNECEDOR"), true),
         eFornecedorDe,
         eFornecedorAte,
         [this]() -> TfCadastro * { return criarCadastro(QStringLiteral("fFornecedor"), this->dm()); }},
        {QStringLiteral("EDITORA"),
         dm.cdsEditora,
         {dbeEditoraCodigo, dbeEditoraNome},
         lista(QStringLiteral("EDITORA"), false),
         eEditoraDe,
         eEditoraAte,
         [this]() -> TfCadastro * { return new TfEditora(this->dm()); }},
        {QStringLiteral("AUTOR"),
         dm.cdsAutor,
         {dbeAutorCodigo, dbeAutorNome},
         lista(QStringLiteral("AUTOR"), false),
         eAutorDe,
         eAutorAte,
         [this]() -> TfCadastro * { return new TfAutor(this->dm()); }},
        {QStringLiteral("ASSUNTO"),
         dm.cdsAssunto,
         {dbeAssuntoCodigo, dbeAssuntoNome},
         lista(QStringLiteral("ASSUNTO"), false),
         eAssuntoDe,
         eAssuntoAte,
         [this]() -> TfCadastro * { return new TfAssunto(this->dm()); }},
        {QStringLiteral("GRUPO"),
         dm.cdsGrupo,
         {dbeGrupoCodigo, dbeGrupoNome},
         lista(QStringLiteral("GRUPO"), false),
         eGrupoDe,
         eGrupoAte,
         [this]() -> TfCadastro * { return new TfGrupo(this->dm()); }},
    };
    connect(aFornecedor, &QAction::triggered, this, [this] { escolher(Fornecedor); });
    connect(aEditora, &QAction::triggered, this, [this] { escolher(Editora); });
    connect(aAutor, &QAction::triggered, this, [this] { escolher(Autor); });
    connect(aAssunto, &QAction::triggered, this, [this] { escolher(Assunto); });
    connect(aGrupo, &QAction::triggered, this, [this] { escolher(Grupo); });
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });

    destacarCodigo(dbgLista);
}

// Looks at the form edits first and then, only while the list tab is shown, at the field of the
// grid's current column. Example: with colar set, the supplier counts just FORNECEDOR_CODIGO and
// FORNECEDOR_NOME, so focus on its CODIGOF edit or column gives false.
bool TfProduto::focoNoRegistro(const Ligacao &l, bool colar) const
{
    // "Colar" looks at the code and name only.
    const int quantos = colar ? 2 : static_cast<int>(l.edits.size());
    QWidget *foco = focusWidget();
    for (int i = 0; i < quantos; ++i) {
        if (foco == l.edits[i]) {
            return true;
        }
    }
    if (pcCadastro->currentWidget() != tsLista) {
        return false;
    }
    const Field *f = dbgLista->campoDaColuna(dbgLista->currentIndex().column());
    // A column with no field, or a field outside this reference, gives false.
    return f && l.colunas.mid(0, colar ? 2 : l.colunas.size()).contains(f->name());
}

bool TfProduto::copiar(const Ligacao &l)
{
    RecordSet &rs = registros();
    RecordSet &c = *l.catalogo;
    // Nothing is copied unless the product is in Edit or Insert and the catalogue is open with a
    // current row whose CODIGO is above zero. A code of 0 or a negative one counts as no entry.
    if ((rs.state() != DataState::Edit && rs.state() != DataState::Insert) || !c.active() || c.isEmpty()
        || c.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0) {
        return false;
    }
    rs.fieldByName(l.prefixo + QStringLiteral("_ID")).setValue(c.fieldByName(QStringLiteral("ID")).value());
    rs.fieldByName(l.prefixo + QStringLiteral("_CODIGO")).setValue(c.fieldByName(QStringLiteral("CODIGO")).value());
    rs.fieldByName(l.prefixo + QStringLiteral("_NOME")).setValue(c.fieldByName(QStringLiteral("NOME")).value());
    return true;
}

void TfProduto::escolher(Referencia r)
{
    // The window starts from the product's current reference code, or from 0 when the product set
    // is not open.
    const Ligacao &l = m_ligacoes[r];
    std::unique_ptr<TfCadastro> janela(l.criar());
    if (!janela) {
        return;
    }
    const TRegistrosDeVolta volta(janela->registros());
    janela->Codigo = registros().active() ? registros().fieldByName(l.prefixo + QStringLiteral("_CODIGO")).asInteger() : 0;
    mostrarModal(*janela);
    // The window is destroyed before the copy, so only the catalogue's record set is read. Its
    // current row is the entry the window left current.
    janela.reset();

    executar([&] {
        RecordSet &c = *l.catalogo;
        if (focoNoRegistro(l, false)) {
            // A supplier is copied only when its ATIVO is "S". Its CODIGOF and DESCONTO are then
            // copied too, but only after copiar succeeded, so a refused supplier leaves the
            // product untouched.
            if (r == Fornecedor) {
                RecordSet &rs = registros();
                if (!c.active() || c.isEmpty() || c.fieldByName(QStringLiteral("ATIVO")).asString() != u"S" || !copiar(l)) {
                    return;
                }
                rs.fieldByName(QStringLiteral("FORNECEDOR_CODIGOF"))
                    .setValue(c.fieldByName(QStringLiteral("CODIGOF")).value());
                rs.fieldByName(QStringLiteral("DESCONTO")).setValue(c.fieldByName(QStringLiteral("DESCONTO")).value());
            } else {
                copiar(l);
            }
            // Once the record is the target, the search edits are never filled, even when nothing
            // was copied.
            return;
        }
        if (!c.active() || c.isEmpty()) {
            return;
        }
        const QString codigo = c.fieldByName(QStringLiteral("CODIGO")).asString();
        // With the focus anywhere else than the record or this reference's From/To edit, the
        // chosen entry is dropped.
        if (focusWidget() == l.de) {
            l.de->setText(codigo);
        } else if (focusWidget() == l.ate) {
            l.ate->setText(codigo);
        }
    });
}

void TfProduto::colar()
{
    // The references are tried in enum order and the first whose code or name holds the focus
    // wins. Unlike escolher, there is no ATIVO test here, and the supplier's CODIGOF and DESCONTO
    // stay as they were.
    for (const Ligacao &l : std::as_const(m_ligacoes)) {
        if (focoNoRegistro(l, true)) {
            copiar(l);
            return;
        }
    }
    QWidget *foco = focusWidget();
    for (const Ligacao &l : std::as_const(m_ligacoes)) {
        for (QLineEdit *e : {l.de, l.ate}) {
            // A focused From/To edit ends the search even when the catalogue has no row, leaving
            // the edit's text unchanged.
            if (e == foco) {
                if (l.catalogo->active() && !l.catalogo->isEmpty()) {
                    e->setText(l.catalogo->fieldByName(QStringLiteral("CODIGO")).asString());
                }
                return;
            }
        }
    }
}
