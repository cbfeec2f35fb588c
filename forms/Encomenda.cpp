/*
 * Runs the order window: a search panel of code ranges, name patterns, registration dates and N/S
 * marks, a form bound to the order record set, and a list whose columns are reordered. The
 * customer, seller and product pickers are each described by one Seletor entry, which links the
 * action, a factory for the catalogue's window, that catalogue's record set, the order's field
 * prefix and the matching search edits. escolher opens the window modally and then copies its
 * current row either into the order, only while the order is being inserted, or into the focused
 * search edit. colar copies the same way from whatever row the catalogue set already has current,
 * and it also writes into an order being edited. Sending e-mail posts a pending row first and then
 * reports how many were sent.
 */
#include "forms/Encomenda.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/Pessoas.h"
#include "forms/Produto.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "base/Prompt.h"
#include "data/RegrasEncomenda.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

#include <memory>
#include <tuple>

namespace {

// Column order for the list tab: each name found in the grid moves to the next position from 0,
// and names the grid lacks are skipped without leaving a gap.
const char *const ColunasLista[] = {"CODIGO",         "CLIENTE_CODIGO", "CLIENTE_NOME", "VENDEDOR_CODIGO", "VENDEDOR_NOME",
                                    "PRODUTO_CODIGO", "PRODUTO_NOME",   "CADASTRO",     "PEDIDO",          "ESTOQUE",
                                    "ENTREGA",        "EMAIL",          "OBSERVACAO"};

// True only for a non-null, open, non-empty set; every read of a catalogue's current row is
// guarded by it, so a closed or empty catalogue never supplies a value.
bool temRegistro(const RecordSet *rs)
{
    return rs && rs->active() && !rs->isEmpty();
}

} // namespace

TfEncomenda::TfEncomenda(TdmA &dm, QWidget *parent) : TfCadastro(dm, QStringLiteral("fEncomenda"), *dm.cdsEncomenda, parent)
{
    setWindowTitle(QStringLiteral("Encomenda"));
    usarConsulta(QStringLiteral("cdsEncomenda"));

    painel = new TPainelPesquisa(*this, QStringLiteral("Encomenda"), QStringLiteral("ENCOMENDA"));
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // --- Search tab ------------------------------------------------------------------------------
    const auto faixa = [this](const QString &rotulo, const char *de, const char *ate, QLineEdit *&eDe, QLineEdit *&eAte,
                              const char *coluna, const char *parametro) {
        // adicionarFaixa returns the pair of from/to edits, and std::tie stores them into the
        // member pointers passed by reference, so each member is set before the constructor goes
        // on.
        std::tie(eDe, eAte) = painel->adicionarFaixa(rotulo, QString::fromLatin1(de), QString::fromLatin1(ate),
                                                     QString::fromLatin1(coluna), QString::fromLatin1(parametro));
    };
    // Builds a LIKE criterion bound by parameter name: coluna "P.NOME" with parametro
    // "PRODUTO_NOME" gives "P.NOME LIKE :PRODUTO_NOME ", and the returned edit is stored in the
    // member.
    const auto nome = [this](const QString &rotulo, const char *objeto, const char *coluna, const char *parametro) {
        const QString p = QString::fromLatin1(parametro);
        return painel->adicionarNome(rotulo, QString::fromLatin1(objeto),
                                     QStringLiteral("%1 LIKE :%2 ").arg(QString::fromLatin1(coluna), p), p);
    };
    faixa(QStringLiteral("&Encomenda"), "eEncomendaCodigoDe", "eEncomendaCodigoAte", eEncomendaCodigoDe, eEncomendaCodigoAte,
          "O.CODIGO", "ENCOMENDA_CODIGO");
    faixa(QStringLiteral("&Código Produto"), "eProdutoCodigoDe", "eProdutoCodigoAte", eProdutoCodigoDe, eProdutoCodigoAte,
          "P.CODIGO", "PRODUTO_CODIGO");
    eProdutoNome = nome(QStringLiteral("Nome Prod&uto"), "eProdutoNome", "P.NOME", "PRODUTO_NOME");
    faixa(QStringLiteral("Códi&go Cliente"), "eClienteCodigoDe", "eClienteCodigoAte", eClienteCodigoDe, eClienteCodigoAte,
          "L.CODIGO", "CLIENTE_CODIGO");
    eClienteNome = nome(QStringLiteral("&Nome Cliente"), "eClienteNome", "L.NOME", "CLIENTE_NOME");
    faixa(QStringLiteral("Código &Vendedor"), "eVendedorCodigoDe", "eVendedorCodigoAte", eVendedorCodigoDe,
          eVendedorCodigoAte, "V.CODIGO", "VENDEDOR_CODIGO");
    eVendedorNome = nome(QStringLiteral("Nome Vendedor"), "eVendedorNome", "V.NOME", "VENDEDOR_NOME");
    // The date pickers start from the session date when it is valid, otherwise from the machine's
    // current date.
    const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
    cadastro = painel->adicionarDatas(QStringLiteral("Ca&dastro"), QStringLiteral("Cadastro"), hoje,
                                      QStringLiteral("O.CADASTRO >= :CADASTRO_DE "), QStringLiteral("CADASTRO_DE"),
                                      QStringLiteral("O.CADASTRO <= :CADASTRO_ATE "), QStringLiteral("CADASTRO_ATE"));
    // The marks: "N" or "S" when one is chosen, nothing otherwise.
    const auto marca = [this](const QString &rotulo, const char *objeto, const char *coluna) {
        auto *cb = new QComboBox(painel);
        cb->setObjectName(QString::fromLatin1(objeto));
        cb->addItems({QStringLiteral("N"), QStringLiteral("S")});
        // Starting at index -1 instead of "N" keeps the mark out of a search until the user picks
        // a value.
        cb->setCurrentIndex(-1);
        painel->adicionarControle(rotulo, cb);
        const QString c = QString::fromLatin1(coluna);
        // For coluna "PEDIDO" the criterion is "O.PEDIDO = :PEDIDO ": the column name doubles as
        // the parameter name, and the value is passed as text.
        painel->adicionarCriterio({cb, QStringLiteral("O.%1 = :%1 ").arg(c), c, TPainelPesquisa::Valor::Texto, {}});
        return cb;
    };
    cbPedido = marca(QStringLiteral("Ped&ido"), "cbPedido", "PEDIDO");
    cbEstoque = marca(QStringLiteral("E&stoque"), "cbEstoque", "ESTOQUE");
    cbEntrega = marca(QStringLiteral("Entrega"), "cbEntrega", "ENTREGA");
    cbEmail = marca(QStringLiteral("E&mail"), "cbEmail", "EMAIL");

    // --- Actions ---------------------------------------------------------------------------------
    aEnviarEmail = new QAction(QStringLiteral("Enviar Email..."), this);
    aEnviarEmail->setObjectName(QStringLiteral("aEnviarEmail"));
    aEnviarEmail->setToolTip(QStringLiteral("Enviar Email"));
    addAction(aEnviarEmail);
    // Sending needs rows in the list, as the frame's list actions do.
    aEnviarEmail->setEnabled(aRota->isEnabled());
    // The initial copy above is needed because enabledChanged only reports later changes; from
    // here on aEnviarEmail follows aRota.
    connect(aRota, &QAction::enabledChanged, aEnviarEmail, &QAction::setEnabled);
    pmCadastro->addSeparator();
    pmCadastro->addAction(aEnviarEmail);
    connect(aEnviarEmail, &QAction::triggered, this, [this] { aEnviarEmailExecute(); });

    aCliente = novoSeletor("aCliente", QStringLiteral("F3"), QStringLiteral("Cliente"), QKeySequence(Qt::Key_F3));
    aVendedor = novoSeletor("aVendedor", QStringLiteral("F4"), QStringLiteral("Vendedor"), QKeySequence(Qt::Key_F4));
    aProduto = novoSeletor("aProduto", QStringLiteral("F6"), QStringLiteral("Produto"), QKeySequence(Qt::Key_F6));
    // Entries must stay in the order of the Catalogo enum (Vendedor, Cliente, Produto), because
    // escolher indexes m_seletores by the enum and the loop below casts each index back to it.
    m_seletores = {
        {aVendedor, [this]() -> TfCadastro * { return new TfVendedor(this->dm()); }, dm.cdsVendedor,
         QStringLiteral("VENDEDOR"), eVendedorCodigoDe, eVendedorCodigoAte, eVendedorNome},
        {aCliente, [this]() -> TfCadastro * { return new TfCliente(this->dm()); }, dm.cdsCliente, QStringLiteral("CLIENTE"),
         eClienteCodigoDe, eClienteCodigoAte, eClienteNome},
        {aProduto, [this]() -> TfCadastro * { return new TfProduto(this->dm()); }, dm.cdsProduto, QStringLiteral("PRODUTO"),
         eProdutoCodigoDe, eProdutoCodigoAte, eProdutoNome},
    };
    for (int i = 0; i < m_seletores.size(); ++i) {
        // i is captured by value, so each action calls escolher with its own catalogue and not the
        // final index of the loop.
        connect(m_seletores[i].acao, &QAction::triggered, this, [this, i] { escolher(static_cast<Catalogo>(i)); });
    }
    connect(aColar, &QAction::triggered, this, [this] { executar([this] { colar(); }); });

    // --- Form tab --------------------------------------------------------------------------------
    auto *formulario = new QFormLayout(tsFormulario);
    // Creates an edit bound to one field of the order set, with its object name derived from the
    // field and the data module's prompt attached.
    const auto novoEdit = [this](QWidget *pai, const char *campo) {
        auto *e = new TDBEdit(pai);
        const QString c = QString::fromLatin1(campo);
        // "CLIENTE_CODIGO" -> "dbeClienteCodigo"
        QString nomeObjeto = QStringLiteral("dbe");
        // Each underscore-separated part keeps its first letter and lowers the rest:
        // "PRODUTO_NOME" gives "dbe" + "Produto" + "Nome".
        for (const QString &parte : c.split(u'_')) {
            nomeObjeto += parte.left(1) + parte.mid(1).toLower();
        }
        e->setObjectName(nomeObjeto);
        e->setDataField(&registros(), c);
        e->setPrompt(this->dm().prompt());
        return e;
    };
    dbeCodigo = novoEdit(tsFormulario, "CODIGO");
    dbeCodigo->setToolTip(QStringLiteral("Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
    Colorir(dbeCodigo, QColor::fromRgb(CorCodigo));
    formulario->addRow(QStringLiteral("&Código"), dbeCodigo);
    // Code and name of a reference, with the picker's button.
    const auto referencia = [&](const QString &rotulo, const char *codigo, const char *nomeCampo, QAction *seletor) {
        auto *linha = new QWidget(tsFormulario);
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        TDBEdit *c = novoEdit(linha, codigo);
        h->addWidget(c, 1);
        h->addWidget(novoEdit(linha, nomeCampo), 3);
        auto *botao = new QToolButton(linha);
        // The button is named after the action minus its leading letter: "aProduto" gives
        // "sbtProduto".
        botao->setObjectName(QStringLiteral("sbt") + seletor->objectName().mid(1));
        botao->setDefaultAction(seletor);
        botao->setFocusPolicy(Qt::NoFocus); // the focus stays on the field that receives the choice
        h->addWidget(botao);
        formulario->addRow(rotulo, linha);
        // The row's label becomes the code edit's buddy, so the label's mnemonic lands on the code
        // field rather than on the container widget.
        if (auto *l = qobject_cast<QLabel *>(formulario->labelForField(linha))) {
            l->setBuddy(c);
        }
    };
    referencia(QStringLiteral("Prod&uto"), "PRODUTO_CODIGO", "PRODUTO_NOME", aProduto);
    referencia(QStringLiteral("Cli&ente"), "CLIENTE_CODIGO", "CLIENTE_NOME", aCliente);
    referencia(QStringLiteral("Ve&ndedor"), "VENDEDOR_CODIGO", "VENDEDOR_NOME", aVendedor);
    formulario->addRow(QStringLiteral("Ca&dastro"), novoEdit(tsFormulario, "CADASTRO"));
    const auto marcaForm = [&](const QString &rotulo, const char *objeto, const char *campo) {
        auto *c = new TDBComboBox(tsFormulario);
        c->setObjectName(QString::fromLatin1(objeto));
        c->setItems({QStringLiteral("N"), QStringLiteral("S")});
        c->setDataField(&registros(), QString::fromLatin1(campo));
        c->setPrompt(this->dm().prompt());
        formulario->addRow(rotulo, c);
        return c;
    };
    dbcbPedido = marcaForm(QStringLiteral("Ped&ido"), "dbcbPedido", "PEDIDO");
    dbcbEstoque = marcaForm(QStringLiteral("E&stoque"), "dbcbEstoque", "ESTOQUE");
    dbcbEntrega = marcaForm(QStringLiteral("En&trega"), "dbcbEntrega", "ENTREGA");
    dbcbEmail = marcaForm(QStringLiteral("E&mail"), "dbcbEmail", "EMAIL");
    formulario->addRow(QStringLiteral("Obser&vação"), novoEdit(tsFormulario, "OBSERVACAO"));
    // The product code edit is the window's focus proxy, matching the focus that showEvent sets.
    setFocusProxy(edit(QStringLiteral("PRODUTO_CODIGO")));

    // --- List tab --------------------------------------------------------------------------------
    int posicao = 0;
    // Same packing as the column list: found columns are moved to successive positions, and a
    // missing one does not use up a position.
    for (const char *n : ColunasLista) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(n));
        if (c >= 0) {
            dbgLista->moverColuna(c, posicao++);
        }
    }
    destacarCodigo(dbgLista);
}

QStringList TfEncomenda::camposDe(const Seletor &s) const
{
    // These are the order fields that, while focused, make a picker write into the record: prefix
    // "CLIENTE" gives CLIENTE_CODIGO and CLIENTE_NOME.
    return {s.prefixo + QStringLiteral("_CODIGO"), s.prefixo + QStringLiteral("_NOME")};
}

void TfEncomenda::copiar(const Seletor &s)
{
    RecordSet &rs = registros();
    // Values come from the catalogue's current row: ID, CODIGO and NOME go to the order's
    // prefix_ID, prefix_CODIGO and prefix_NOME.
    const auto de = [&s](const char *c) { return s.origem->fieldByName(QString::fromLatin1(c)).value(); };
    rs.fieldByName(s.prefixo + QStringLiteral("_ID")).setValue(de("ID"));
    rs.fieldByName(s.prefixo + QStringLiteral("_CODIGO")).setValue(de("CODIGO"));
    rs.fieldByName(s.prefixo + QStringLiteral("_NOME")).setValue(de("NOME"));
}

bool TfEncomenda::preencherPesquisa(const Seletor &s)
{
    QWidget *foco = focusWidget();
    const char *coluna = nullptr;
    // Either range edit receives the code and the name edit receives the name; any other focus
    // returns false, so colar can go on to the next picker.
    if (foco == s.de || foco == s.ate) {
        coluna = "CODIGO";
    } else if (foco == s.nome) {
        coluna = "NOME";
    } else {
        return false;
    }
    // With no current row the edit keeps its text, but true is still returned because the focus
    // belonged to this picker.
    if (temRegistro(s.origem)) {
        static_cast<QLineEdit *>(foco)->setText(s.origem->fieldByName(QString::fromLatin1(coluna)).asString());
    }
    return true;
}

void TfEncomenda::escolher(Catalogo c)
{
    const Seletor &s = m_seletores[c];
    // The factory returns a new window that this method owns; a null result means there is nothing
    // to open.
    std::unique_ptr<TfCadastro> janela(s.criar());
    if (!janela) {
        return;
    }
    // volta is built on the window's record set before the window is shown, and it outlives the
    // window, which is destroyed right after closing.
    const TRegistrosDeVolta volta(janela->registros());
    RecordSet &rs = registros();
    // The window is told the order's current code only when there is a row or one is being
    // inserted; otherwise its Codigo keeps its default.
    if (temRegistro(&rs) || rs.state() == DataState::Insert) {
        janela->Codigo = rs.fieldByName(s.prefixo + QStringLiteral("_CODIGO")).asInteger();
    }
    mostrarModal(*janela);
    // The window is destroyed before copying, so the copy reads s.origem, the data module's set
    // for that catalogue, and not the window itself.
    janela.reset();

    executar([&] {
        // A stored order keeps its customer, seller and product: the
        // picker fills the order only while it is being inserted.
        if (focoNoRegistro(camposDe(s))) {
            if (rs.state() == DataState::Insert && temRegistro(s.origem)) {
                copiar(s);
            }
            return;
        }
        // Reached only when none of the picker's record fields has the focus; the focused search
        // edit, if there is one, takes the code or the name.
        preencherPesquisa(s);
    });
}

void TfEncomenda::colar()
{
    RecordSet &rs = registros();
    // Unlike escolher, colar also copies into a stored order being edited, but it skips a
    // catalogue row whose code is 0 or below.
    const bool editando = rs.state() == DataState::Edit || rs.state() == DataState::Insert;
    // A focused record field of any picker ends the method, whether or not it copied, so the
    // search edits are not tried in that case.
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (focoNoRegistro(camposDe(s))) {
            if (editando && temRegistro(s.origem) && s.origem->fieldByName(QStringLiteral("CODIGO")).asInteger() > 0) {
                copiar(s);
            }
            return;
        }
    }
    // Pickers are tried in m_seletores order, and the first one whose search edit has the focus
    // handles the paste.
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (preencherPesquisa(s)) {
            return;
        }
    }
}

void TfEncomenda::aEnviarEmailExecute()
{
    Prompt *p = dm().prompt();
    QString assunto;
    QString mensagem;
    // Without a prompt, or if the subject or the message input is cancelled, nothing is sent; the
    // subject is asked first.
    if (!p || !p->entrada(QStringLiteral("Email"), QStringLiteral("Assunto"), assunto)
        || !p->entrada(QStringLiteral("Email"), QStringLiteral("Mensagem"), mensagem)) {
        return;
    }
    RecordSet &rs = registros();
    EnvioEncomendas envio;
    // feito is false when executar reports a failure, in which case no summary is shown.
    const bool feito = executar([&] {
        // An order still being typed is part of the list: it is posted first.
        if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
            rs.post();
        }
        envio = EnviarEmailEncomendas(dm(), rs, assunto, mensagem);
    });
    if (!feito) {
        return;
    }
    // The summary gives the number sent, then a blank line, then the error text returned by the
    // send.
    p->informacao(QStringLiteral("Email"),
                  QStringLiteral("Email enviado: ") + QString::number(envio.enviados) + QStringLiteral("\n\n") + envio.erros);
}

void TfEncomenda::showEvent(QShowEvent *event)
{
    TfCadastro::showEvent(event);
    // After the base show, the product code edit takes the focus on every show, provided the edit
    // exists.
    if (TDBEdit *e = edit(QStringLiteral("PRODUTO_CODIGO"))) {
        e->setFocus();
    }
}
