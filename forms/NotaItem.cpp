#include "forms/NotaItem.h"

#include "forms/Catalogos.h"
#include "forms/DBControls.h"
#include "forms/Edicao.h"
#include "forms/MDBGrid.h"
#include "forms/Nota.h"
#include "forms/Produto.h"

#include "data/A.h"
#include "data/Consultas.h"
#include "data/Prompt.h"
#include "data/RegrasNotaItem.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "data/Ui.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QShowEvent>

#include <memory>
#include <tuple>

namespace {

const char *const ColunasLista[] = {
    "NOTA_CODIGO", "NOTA_CODIGOF", "ITEM", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME",
    "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_CODIGO", "EDICAO_CODIGOF", "TITULO_CAPA",
    "EDICAO_CAPA", "CODIGO_BARRAS", "ISBN", "LANCAMENTO", "RECOLHIMENTO", "TIPO_RECOLHIMENTO", "PRECO", "REMESSA",
    "MINIMO", "DESCONTO", "CAPA", "LOCALIZACAO", "OBSERVACAO", "EDITORA_CODIGO", "EDITORA_NOME", "AUTOR_CODIGO",
    "AUTOR_NOME", "ASSUNTO_CODIGO", "ASSUNTO_NOME", "GRUPO_CODIGO", "GRUPO_NOME", "REMESSA_BRUTO",
    "REMESSA_LIQUIDO"};

bool temRegistro(const RecordSet *rs)
{
    return rs && rs->active() && !rs->isEmpty();
}

} // namespace

std::function<TfCadastro *(TdmA &)> &TfNotaItem::fabricaFornecedor()
{
    static std::function<TfCadastro *(TdmA &)> fabrica;
    return fabrica;
}

TfNotaItem::TfNotaItem(TdmA &dm, QWidget *parent)
    : TfCadastro(dm, QStringLiteral("fNotaItem"), *dm.cdsNotaItem, parent)
{
    setWindowTitle(QStringLiteral("Nota Item"));
    setHelpContext(250);
    SelectTodos = consulta(QStringLiteral("cdsNotaItem"))->base;
    SelectNenhum = SelectTodos + QStringLiteral("WHERE 1 = 2");

    painel = new TPainelPesquisa(*this, QStringLiteral("Nota Item"), QStringLiteral("NOTA_ITEM"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // --- Search tab ------------------------------------------------------------------------------
    const auto faixa = [this](const QString &rotulo, const char *de, const char *ate, QLineEdit *&eDe, QLineEdit *&eAte,
                              const QString &coluna, const char *parametro) {
        std::tie(eDe, eAte) = painel->adicionarFaixa(rotulo, QString::fromLatin1(de), QString::fromLatin1(ate), coluna,
                                                     QString::fromLatin1(parametro));
    };
    const auto nome = [this](const QString &rotulo, const char *objeto, QLineEdit *&e, const char *condicao,
                             const char *parametro) {
        e = painel->adicionarNome(rotulo, QString::fromLatin1(objeto), QString::fromLatin1(condicao),
                                  QString::fromLatin1(parametro));
    };
    faixa(QStringLiteral("&Código Nota"), "eNotaCodigoDe", "eNotaCodigoAte", eNotaCodigoDe, eNotaCodigoAte,
          QStringLiteral("N.CODIGO"), "NOTA_CODIGO");
    faixa(QStringLiteral("Códigof Nota"), "eNotaCodigofDe", "eNotaCodigofAte", eNotaCodigofDe, eNotaCodigofAte,
          QStringLiteral("N.CODIGOF"), "NOTA_CODIGOF");
    faixa(QStringLiteral("Código Produto"), "eProdutoCodigoDe", "eProdutoCodigoAte", eProdutoCodigoDe,
          eProdutoCodigoAte, QStringLiteral("P.CODIGO"), "PRODUTO_CODIGO");
    faixa(QStringLiteral("Códigof Produto"), "eProdutoCodigofDe", "eProdutoCodigofAte", eProdutoCodigofDe,
          eProdutoCodigofAte, QStringLiteral("P.CODIGOF"), "PRODUTO_CODIGOF");
    nome(QStringLiteral("&Nome Produto"), "eProdutoNome", eProdutoNome, "P.NOME LIKE :NOME ", "NOME");
    faixa(QStringLiteral("Có&digo Edição"), "eEdicaoCodigoDe", "eEdicaoCodigoAte", eEdicaoCodigoDe, eEdicaoCodigoAte,
          QStringLiteral("E.CODIGO"), "EDICAO_CODIGO");
    faixa(QStringLiteral("Códigof Edição"), "eEdicaoCodigofDe", "eEdicaoCodigofAte", eEdicaoCodigofDe,
          eEdicaoCodigofAte, QStringLiteral("E.CODIGOF"), "EDICAO_CODIGOF");
    nome(QStringLiteral("Tít&ulo Capa"), "eEdicaoTituloCapa", eEdicaoTituloCapa, "E.TITULO_CAPA LIKE :TITULO_CAPA ",
         "TITULO_CAPA");
    faixa(QStringLiteral("Fo&rnecedor"), "eFornecedorDe", "eFornecedorAte", eFornecedorDe, eFornecedorAte,
          QStringLiteral("F.CODIGO"), "FORNECEDOR_CODIGO");
    faixa(QStringLiteral("&Editora"), "eEditoraDe", "eEditoraAte", eEditoraDe, eEditoraAte, QStringLiteral("D.CODIGO"),
          "EDITORA_CODIGO");
    faixa(QStringLiteral("&Autor"), "eAutorDe", "eAutorAte", eAutorDe, eAutorAte, QStringLiteral("U.CODIGO"),
          "AUTOR_CODIGO");
    faixa(QStringLiteral("Assunto"), "eAssuntoDe", "eAssuntoAte", eAssuntoDe, eAssuntoAte, QStringLiteral("A.CODIGO"),
          "ASSUNTO_CODIGO");
    faixa(QStringLiteral("&Grupo"), "eGrupoDe", "eGrupoAte", eGrupoDe, eGrupoAte, QStringLiteral("G.CODIGO"),
          "GRUPO_CODIGO");
    const QDate hoje = dm.Data.isValid() ? dm.Data : QDate::currentDate();
    const auto datas = [&](const QString &rotulo, const char *objeto, const QString &coluna, const char *parametro) {
        const QString p = QString::fromLatin1(parametro);
        return painel->adicionarDatas(rotulo, QString::fromLatin1(objeto), hoje,
                                      QStringLiteral("%1 >= :%2_DE ").arg(coluna, p), p + QStringLiteral("_DE"),
                                      QStringLiteral("%1 <= :%2_ATE ").arg(coluna, p), p + QStringLiteral("_ATE"));
    };
    notaEmissao = datas(QStringLiteral("Nota Emissão"), "NotaEmissao", QStringLiteral("N.EMISSAO"), "NOTA_EMISSAO");
    lancamento = datas(QStringLiteral("Lan&çamento"), "Lancamento", QStringLiteral("E.LANCAMENTO"), "LANCAMENTO");
    recolhimento = datas(QStringLiteral("Recolhi&mento"), "Recolhimento", QStringLiteral("E.RECOLHIMENTO"),
                         "RECOLHIMENTO");

    // --- Actions ---------------------------------------------------------------------------------
    const std::pair<QAction *, int> tags[] = {{aInsert, 251}, {aUpdate, 252}, {aDelete, 253}, {aClonar, 254},
                                              {aContar, 255}, {aDeletarTodos, 256}, {aExportar, 257},
                                              {aImportar, 258}, {aRelatorio, 259}};
    for (const auto &[acao, tag] : tags) {
        acao->setProperty("tag", tag);
    }
    aFornecedor = novoSeletor("aFornecedor", QStringLiteral("F5"), QStringLiteral("Fornecedor"), QKeySequence(Qt::Key_F5), 550);
    aProduto = novoSeletor("aProduto", QStringLiteral("F6"), QStringLiteral("Produto"), QKeySequence(Qt::Key_F6), 570);
    aEdicao = novoSeletor("aEdicao", QStringLiteral("F7"), QStringLiteral("Edição"), QKeySequence(Qt::Key_F7), 590);
    aAutor = novoSeletor("aAutor", QStringLiteral("F8"), QStringLiteral("Autor"), QKeySequence(Qt::Key_F8), 610);
    aAssunto = novoSeletor("aAssunto", QStringLiteral("F10"), QStringLiteral("Assunto"), QKeySequence(Qt::Key_F10), 650);
    aNota = novoSeletor("aNota", QStringLiteral("F11"), QStringLiteral("Nota"), QKeySequence(Qt::Key_F11), 210);
    aEditora = novoSeletor("aEditora", QStringLiteral("Ctrl E"), QStringLiteral("Editora"), QKeySequence(Qt::CTRL | Qt::Key_E), 670);
    aGrupo = novoSeletor("aGrupo", QStringLiteral("Ctrl G"), QStringLiteral("Grupo"), QKeySequence(Qt::CTRL | Qt::Key_G), 690);

    const auto catalogo = [](const char *tabela) {
        return [t = QString::fromLatin1(tabela)](RecordSet &l, const RecordSet &o) { return CatalogoNoItem(l, o, t); };
    };
    const auto campos = [](const char *prefixo, bool codigof) {
        const QString p = QString::fromLatin1(prefixo);
        QStringList c = {p + QStringLiteral("_CODIGO"), p + QStringLiteral("_NOME")};
        if (codigof) {
            c << p + QStringLiteral("_CODIGOF");
        }
        return c;
    };
    m_seletores = {
        {aFornecedor, [this]() -> TfCadastro * { return fabricaFornecedor() ? fabricaFornecedor()(this->dm()) : nullptr; },
         dm.cdsFornecedor, "FORNECEDOR_CODIGO", campos("FORNECEDOR", true), FornecedorNoItem,
         {eFornecedorDe, eFornecedorAte}, {}},
        {aProduto, [this]() -> TfCadastro * { return new TfProduto(this->dm()); }, dm.cdsProduto, "PRODUTO_CODIGO",
         campos("PRODUTO", true), [](RecordSet &l, const RecordSet &o) { return ProdutoNoItem(l, o, true); },
         {eProdutoCodigoDe, eProdutoCodigoAte}, {eProdutoCodigofDe, eProdutoCodigofAte}, eProdutoNome, "NOME"},
        {aEdicao, [this]() -> TfCadastro * { return new TfEdicao(this->dm()); }, dm.cdsEdicao, "EDICAO_CODIGO",
         {QStringLiteral("EDICAO_CODIGO"), QStringLiteral("EDICAO_CODIGOF"), QStringLiteral("TITULO_CAPA")},
         EdicaoNoItem, {eEdicaoCodigoDe, eEdicaoCodigoAte}, {eEdicaoCodigofDe, eEdicaoCodigofAte}, eEdicaoTituloCapa,
         "TITULO_CAPA"},
        {aAutor, [this]() -> TfCadastro * { return new TfAutor(this->dm()); }, dm.cdsAutor, "AUTOR_CODIGO",
         campos("AUTOR", false), catalogo("AUTOR"), {eAutorDe, eAutorAte}, {}},
        {aAssunto, [this]() -> TfCadastro * { return new TfAssunto(this->dm()); }, dm.cdsAssunto, "ASSUNTO_CODIGO",
         campos("ASSUNTO", false), catalogo("ASSUNTO"), {eAssuntoDe, eAssuntoAte}, {}},
        {aNota, [this]() -> TfCadastro * { return new TfNota(this->dm()); }, dm.cdsNota, "NOTA_CODIGO",
         {QStringLiteral("NOTA_CODIGO"), QStringLiteral("NOTA_CODIGOF")}, NotaNoItem, {eNotaCodigoDe, eNotaCodigoAte},
         {eNotaCodigofDe, eNotaCodigofAte}},
        {aEditora, [this]() -> TfCadastro * { return new TfEditora(this->dm()); }, dm.cdsEditora, "EDITORA_CODIGO",
         campos("EDITORA", false), catalogo("EDITORA"), {eEditoraDe, eEditoraAte}, {}},
        {aGrupo, [this]() -> TfCadastro * { return new TfGrupo(this->dm()); }, dm.cdsGrupo, "GRUPO_CODIGO",
         campos("GRUPO", false), catalogo("GRUPO"), {eGrupoDe, eGrupoAte}, {}},
    };
    for (int i = 0; i < m_seletores.size(); ++i) {
        connect(m_seletores[i].acao, &QAction::triggered, this, [this, i] { escolher(static_cast<Catalogo>(i)); });
    }
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });

    // --- Form tab --------------------------------------------------------------------------------
    auto *formulario = new QFormLayout(tsFormulario);
    const QColor verde = QColor::fromRgb(CorCodigo);
    const QColor info = CorInformacao();
    // One row of the form: its label and the edits of its fields, each after
    // a label of its own when it has one.
    struct Campo {
        const char *nome;
        QString dica = {};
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
            e->setObjectName(QStringLiteral("dbe") + campo);
            e->setDataField(&registros(), campo);
            e->setPrompt(this->dm().prompt());
            e->setToolTip(c.dica);
            if (!c.rotulo.isEmpty()) {
                auto *l = new QLabel(c.rotulo, caixa);
                l->setBuddy(e);
                h->addWidget(l);
            }
            h->addWidget(e, campo.endsWith(QLatin1String("NOME")) || campo == u"TITULO_CAPA" ? 3 : 1);
            primeiro = primeiro ? primeiro : e;
        }
        formulario->addRow(rotulo, caixa);
        if (auto *l = qobject_cast<QLabel *>(formulario->labelForField(caixa))) {
            l->setBuddy(primeiro);
        }
        return h;
    };
    eLeitor = new QLineEdit(tsFormulario);
    eLeitor->setObjectName(QStringLiteral("eLeitor"));
    eLeitor->setMaxLength(18);
    eLeitor->setPlaceholderText(QStringLiteral("Passe o leitor no código de barras"));
    eLeitor->setToolTip(QStringLiteral("Leitor de código de barras\r\nO código e Enter começam uma linha; "
                                       "a remessa e Enter a gravam"));
    // No Alt key of its own: Alt+L is the list's; the focus comes back here
    // after each line saved from it.
    formulario->addRow(QStringLiteral("Leitor"), eLeitor);
    linha(QStringLiteral("&Nota"), {{"NOTA_CODIGO", QStringLiteral("Código Nota")},
                                    {"NOTA_CODIGOF", QStringLiteral("Códigof Nota\r\nDefinido pelo fornecedor")}});
    linha(QStringLiteral("&Item"), {{"ITEM"}});
    linha(QStringLiteral("Forne&cedor"), {{"FORNECEDOR_CODIGO"}, {"FORNECEDOR_CODIGOF"}, {"FORNECEDOR_NOME"}});
    linha(QStringLiteral("Prod&uto"), {{"PRODUTO_CODIGO", QStringLiteral("Código Produto")},
                                       {"PRODUTO_CODIGOF", QStringLiteral("Códigof Produto\r\nDefinido pelo fornecedor")},
                                       {"PRODUTO_NOME"}});
    linha(QStringLiteral("&Edição"),
          {{"EDICAO_CODIGO", QStringLiteral("Código Edição\r\nPreenchimento automático")},
           {"EDICAO_CODIGOF",
            QStringLiteral("Códigof Edição\r\nDefinido pelo fornecedor\r\nSe não informar, será igual ao código")},
           {"TITULO_CAPA"}});
    linha(QStringLiteral("Edição Capa"), {{"EDICAO_CAPA"}});
    linha(QStringLiteral("Código &Barras"), {{"CODIGO_BARRAS"}, {"ISBN", QString(), QStringLiteral("ISBN")}});
    linha(QStringLiteral("Preç&o"),
          {{"PRECO"},
           {"REMESSA", QString(), QStringLiteral("Reme&ssa")},
           {"DESCONTO",
            QStringLiteral("Desconto é a porcentagem de lucro sobre o preço de venda.\r\n"
                           "Exemplo: preço 10,00 com desconto 30 custa 7,00 à banca e dá 3,00 de lucro."),
            QStringLiteral("&Desconto")},
           {"MINIMO", QString(), QStringLiteral("&Mínimo")}});
    QHBoxLayout *linhaDatas = linha(QStringLiteral("Lançamento"),
                               {{"LANCAMENTO"}, {"RECOLHIMENTO", QString(), QStringLiteral("Recol&himento")}});
    dbcbTipoRecolhimento = new TDBComboBox(tsFormulario);
    dbcbTipoRecolhimento->setObjectName(QStringLiteral("dbcbTipoRecolhimento"));
    dbcbTipoRecolhimento->setItems({QStringLiteral("Parcial"), QStringLiteral("Total")});
    dbcbTipoRecolhimento->setDataField(&registros(), QStringLiteral("TIPO_RECOLHIMENTO"));
    dbcbTipoRecolhimento->setPrompt(dm.prompt());
    auto *tipo = new QLabel(QStringLiteral("&Tipo Recolhimento"), tsFormulario);
    tipo->setBuddy(dbcbTipoRecolhimento);
    linhaDatas->addWidget(tipo);
    linhaDatas->addWidget(dbcbTipoRecolhimento, 1);
    linha(QStringLiteral("Editora"), {{"EDITORA_CODIGO"}, {"EDITORA_NOME"}});
    linha(QStringLiteral("Autor"), {{"AUTOR_CODIGO"}, {"AUTOR_NOME"}});
    linha(QStringLiteral("Assunto"), {{"ASSUNTO_CODIGO"}, {"ASSUNTO_NOME"}});
    linha(QStringLiteral("&Grupo"), {{"GRUPO_CODIGO"}, {"GRUPO_NOME"}});
    linha(QStringLiteral("Locali&zação"), {{"LOCALIZACAO"}, {"CAPA", QString(), QStringLiteral("Capa")}});
    linha(QStringLiteral("Obser&vação"), {{"OBSERVACAO"}});
    linha(QStringLiteral("Total Remessa"), {{"REMESSA_BRUTO", QStringLiteral("Total bruto remessa"), QStringLiteral("Bruto")},
                                            {"REMESSA_LIQUIDO", QStringLiteral("Total líquido remessa"), QStringLiteral("Líquido")}});
    for (const char *n : {"NOTA_CODIGO", "NOTA_CODIGOF", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "EDICAO_CODIGOF"}) {
        Colorir(edit(QString::fromLatin1(n)), verde);
    }
    for (const char *n : {"EDICAO_CODIGO", "REMESSA_BRUTO", "REMESSA_LIQUIDO"}) {
        TDBEdit *e = edit(QString::fromLatin1(n));
        e->setSomenteLeitura(true);
        Colorir(e, info);
    }
    setFocusProxy(edit(QStringLiteral("NOTA_CODIGO")));

    // --- List tab --------------------------------------------------------------------------------
    int posicao = 0;
    for (const char *n : ColunasLista) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(n));
        if (c >= 0) {
            dbgLista->moverColuna(c, posicao++);
        }
    }

    // Tall enough for the whole form on a common screen.
    resize(820, 700);

    // A line begun by the scanner is finished by its copies: leaving it any
    // other way ends the scanner's turn.
    connect(&registros(), &RecordSet::stateChanged, this, [this] {
        if (registros().state() != DataState::Insert) {
            m_linhaDoLeitor = false;
        }
    });
}




void TfNotaItem::escolher(Catalogo c)
{
    TfCadastro::escolher(m_seletores[c]);
}

void TfNotaItem::colar()
{
    RecordSet &rs = registros();
    // A product pasted into a line takes the whole product, and only into a
    // new line: a saved line keeps the product its edition belongs to.
    if (focoNoRegistro({QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME")})) {
        if (rs.state() == DataState::Insert && temRegistro(dm().cdsProduto)) {
            ProdutoNoItem(rs, *dm().cdsProduto, false);
        }
        return;
    }
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (preencherPesquisa(s)) {
            return;
        }
    }
}

void TfNotaItem::lerCodigo(const QString &codigo)
{
    const QString lido = codigo.trimmed();
    if (lido.isEmpty()) {
        return;
    }
    RecordSet &rs = registros();
    // A new line without a product yet (the note typed first) takes the
    // code; any other line still open is saved first: refused, it stays for
    // correction and the code read waits in the scanner's edit.
    const bool semProduto = rs.state() == DataState::Insert
                            && rs.fieldByName(QStringLiteral("PRODUTO_ID")).isNull()
                            && rs.fieldByName(QStringLiteral("PRODUTO_NOME")).asString().isEmpty();
    if (!semProduto) {
        if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
            if (!executar([&] { rs.post(); })) {
                return;
            }
        }
        if (!executar([&] { rs.append(); })) {
            return;
        }
    }
    eLeitor->clear();
    pcCadastro->setCurrentWidget(tsFormulario);
    executar([&] { rs.fieldByName(QStringLiteral("CODIGO_BARRAS")).setText(lido); });
    m_linhaDoLeitor = true;
    // A known product needs only its copies; a new one its name first.
    TDBEdit *proximo = edit(rs.fieldByName(QStringLiteral("PRODUTO_ID")).isNull() ? QStringLiteral("PRODUTO_NOME")
                                                                                   : QStringLiteral("REMESSA"));
    proximo->setFocus(Qt::OtherFocusReason);
    proximo->selectAll();
}

bool TfNotaItem::gravarLinhaDoLeitor()
{
    TDBEdit *remessa = edit(QStringLiteral("REMESSA"));
    if (!remessa->commit()) {
        return false;
    }
    if (!executar([this] { registros().post(); })) {
        return false;
    }
    eLeitor->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TfNotaItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == focusWidget()) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
                           && (tecla->modifiers() & ~Qt::KeypadModifier) == 0;
        if (enter && watched == eLeitor) {
            lerCodigo(eLeitor->text());
            return true;
        }
        if (enter && m_linhaDoLeitor && watched == edit(QStringLiteral("REMESSA"))
            && registros().state() == DataState::Insert) {
            gravarLinhaDoLeitor();
            return true;
        }
    }
    return TfCadastro::eventFilter(watched, event);
}

void TfNotaItem::showEvent(QShowEvent *event)
{
    // Always opens empty: the next line starts from the values last saved.
    // (A window brought back from the task bar keeps its lines.)
    RecordSet &rs = registros();
    if (!event->spontaneous() && rs.state() == DataState::Browse && rs.changeCount() == 0) {
        rs.close();
    }
    TfCadastro::showEvent(event);
    if (TDBEdit *e = edit(QStringLiteral("NOTA_CODIGO"))) {
        e->setFocus();
    }
}

bool TfNotaItem::podeFechar()
{
    if (!TfCadastro::podeFechar()) {
        return false;
    }
    RecordSet &rs = registros();
    if (!dm().FecharNota || !rs.active() || rs.isEmpty() || !dm().prompt()) {
        return true;
    }
    if (dm().prompt()->mensagem(QStringLiteral("Fechar Nota"), QStringLiteral("Fechar Nota?"), Prompt::Icone::Pergunta,
                                Prompt::Ok | Prompt::Cancelar)
        != Prompt::Ok) {
        return true;
    }
    // Only the notes of the lines shown here: every other note stays as it is.
    QList<int> notas;
    const int campo = rs.fieldByName(QStringLiteral("NOTA_ID")).index();
    for (int i = 0; i < rs.recordCount(); ++i) {
        notas << rs.valueAt(i, campo).toInt();
    }
    executar([&] {
        ui::CursorEspera espera;
        FecharNotas(dm(), notas);
    });
    return true;
}
