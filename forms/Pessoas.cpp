/*
 * One window class serves customers, sellers and suppliers. definicao chooses, by kind, the window
 * name, caption, table, columns, e-mail greeting and form rows, and registrosDe the matching
 * record set. The constructor builds from them the three SELECT statements, the search panel, the
 * actions, the menu entries and the form. criarControle makes each field's control and keeps it in
 * m_controles by field name, where consultar finds the edits to commit before a CEP or CNPJ
 * look-up. Sending e-mail, the route and the labels go through the members enviar, mostrarRota and
 * mostrarEtiqueta, which the constructor sets.
 */
#include "forms/Pessoas.h"

#include "forms/Etiqueta.h"
#include "forms/RelatorioExtratoCliente.h"

#include "data/Regras.h"

#include "forms/Catalogos.h"
#include "widgets/DBControls.h"
#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"

#include "data/ModuloDados.h"
#include "data/Cadastros.h"
#include "data/Email.h"
#include "base/Erro.h"
#include "data/Etiqueta.h"
#include "dataset/Field.h"
#include "base/Formatos.h"
#include "base/Progresso.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "data/Web.h"
#include "reports/Etiqueta.h"
#include "reports/ModuloRelatorio.h"

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// nome is the object name given to the frame; colunas ends in a space so "FROM" can follow;
// saudacao opens the e-mail body; dicaEmail is the tooltip of the e-mail action, empty for
// sellers.
struct Definicao {
    const char *nome;
    QString titulo;
    QString tabela;
    QString colunas;
    QString saudacao;
    QString dicaEmail;
    // The form's rows: label and field.
    QList<std::pair<QString, QString>> rotulos;
};

// Shared rows of the three kinds; only the SITE and CADASTRO labels are passed in, so their
// accelerators can avoid letters the kind's own rows take (the seller's "Comi&ssão" takes s, the
// supplier's "&Desconto" takes d).
QList<std::pair<QString, QString>> enderecoEDocumentos(const QString &site, const QString &cadastro)
{
    return {{QStringLiteral("Endere&ço"), QStringLiteral("ENDERECO")},
            {QStringLiteral("&Bairro"), QStringLiteral("BAIRRO")},
            {QStringLiteral("C&EP"), QStringLiteral("CEP")},
            {QStringLiteral("Cidade"), QStringLiteral("CIDADE")},
            {QStringLiteral("&UF"), QStringLiteral("UF")},
            {QStringLiteral("E&mail"), QStringLiteral("EMAIL")},
            {site, QStringLiteral("SITE")},
            {QStringLiteral("Fone &1"), QStringLiteral("FONE1")},
            {QStringLiteral("Fone &2"), QStringLiteral("FONE2")},
            {QStringLiteral("Fone &3"), QStringLiteral("FONE3")},
            {cadastro, QStringLiteral("CADASTRO")},
            {QStringLiteral("Obser&vação"), QStringLiteral("OBSERVACAO")},
            {QStringLiteral("CNP&J/CPF"), QStringLiteral("CNPJ")},
            {QStringLiteral("&IE"), QStringLiteral("IE")}};
}

Definicao definicao(TfPessoa::Tipo tipo)
{
    // endereco ends in "ATIVO, " so each kind appends its own columns after it. NUMERO is selected
    // for the route, which reads it from the row; it has no form row.
    const QString endereco = QStringLiteral(
        "ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, FONE3, CNPJ, IE, ATIVO, ");
    const QString codigoNome = QStringLiteral("ID, CODIGO, NOME, ");
    const QString contato = QStringLiteral("EMAIL, SITE, OBSERVACAO ");
    const std::pair<QString, QString> codigo{QStringLiteral("&Código"), QStringLiteral("CODIGO")};
    const std::pair<QString, QString> nome{QStringLiteral("&Nome"), QStringLiteral("NOME")};
    const std::pair<QString, QString> pagamento{QStringLiteral("Pa&gamento"), QStringLiteral("PAGAMENTO")};
    switch (tipo) {
    case TfPessoa::Tipo::Cliente: {
        Definicao d{"fCliente",
                    QStringLiteral("Cliente"),
                    QStringLiteral("CLIENTE"),
                    codigoNome + endereco + QStringLiteral("NASCIMENTO, CADASTRO, PAGAMENTO, LIMITE, SALDO, ") + contato,
                    QStringLiteral("Prezado Cliente,"),
                    QStringLiteral("Enviar Email"),
                    {}};
        // Rows run: code, name and the kind's own first field, then the shared rows, then the
        // rest.
        d.rotulos << codigo << nome << std::pair{QStringLiteral("Limi&te"), QStringLiteral("LIMITE")};
        d.rotulos << enderecoEDocumentos(QStringLiteral("&Site"), QStringLiteral("Ca&dastro"));
        d.rotulos << std::pair{QStringLiteral("Ativo"), QStringLiteral("ATIVO")} << pagamento
                  << std::pair{QStringLiteral("Nasciment&o"), QStringLiteral("NASCIMENTO")}
                  << std::pair{QStringLiteral("Saldo"), QStringLiteral("SALDO")};
        return d;
    }
    case TfPessoa::Tipo::Vendedor: {
        Definicao d{"fVendedor",
                    QStringLiteral("Vendedor"),
                    QStringLiteral("VENDEDOR"),
                    codigoNome + endereco + QStringLiteral("NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO, ") + contato,
                    QStringLiteral("Prezado Vendedor,"),
                    QString(),
                    {}};
        d.rotulos << codigo << nome << std::pair{QStringLiteral("Comi&ssão"), QStringLiteral("COMISSAO")};
        d.rotulos << enderecoEDocumentos(QStringLiteral("Si&te"), QStringLiteral("Ca&dastro"));
        d.rotulos << std::pair{QStringLiteral("Ativo"), QStringLiteral("ATIVO")} << pagamento
                  << std::pair{QStringLiteral("Nasciment&o"), QStringLiteral("NASCIMENTO")};
        return d;
    }
    // Fornecedor breaks out to the definition after the switch, which is also the function's only
    // return outside the cases.
    case TfPessoa::Tipo::Fornecedor:
        break;
    }
    // Suppliers select CODIGOF, CONTATO, TIPO_ARQUIVO and DESCONTO, and no NASCIMENTO, LIMITE or
    // SALDO.
    Definicao d{"fFornecedor",
                QStringLiteral("Fornecedor"),
                QStringLiteral("FORNECEDOR"),
                QStringLiteral("ID, CODIGO, CODIGOF, NOME, CONTATO, ") + endereco
                    + QStringLiteral("TIPO_ARQUIVO, CADASTRO, PAGAMENTO, DESCONTO, ") + contato,
                QStringLiteral("Prezado Fornecedor,"),
                QStringLiteral("Enviar email"),
                {}};
    d.rotulos << codigo << nome << std::pair{QStringLiteral("Con&tato"), QStringLiteral("CONTATO")}
              << std::pair{QStringLiteral("&Desconto"), QStringLiteral("DESCONTO")};
    d.rotulos << enderecoEDocumentos(QStringLiteral("&Site"), QStringLiteral("Cadastro"));
    d.rotulos << std::pair{QStringLiteral("Códigof"), QStringLiteral("CODIGOF")}
              << std::pair{QStringLiteral("Ativ&o"), QStringLiteral("ATIVO")} << pagamento
              << std::pair{QStringLiteral("Tipo Ar&quivo"), QStringLiteral("TIPO_ARQUIVO")};
    return d;
}

// Same shape as definicao: Fornecedor and any value outside the cases get the supplier record set.
RecordSet &registrosDe(TdmA &dm, TfPessoa::Tipo tipo)
{
    switch (tipo) {
    case TfPessoa::Tipo::Cliente:
        return *dm.cdsCliente;
    case TfPessoa::Tipo::Vendedor:
        return *dm.cdsVendedor;
    case TfPessoa::Tipo::Fornecedor:
        break;
    }
    return *dm.cdsFornecedor;
}


// Choices of the TIPO_ARQUIVO drop-down; the text chosen is what the field stores.
const QStringList TiposArquivo = {QStringLiteral("Lumentra"), QStringLiteral("Distrib"), QStringLiteral("SIC"),
                                  QStringLiteral("Transbanca"), QStringLiteral("Nenhum")};

// Masks, formats and choices of the party's fields.
QString dica(const char *campo, TfPessoa::Tipo tipo)
{
    // The field name is compared as Latin-1 with UTF-16 literals, without building a QString. The
    // PAGAMENTO hint applies only to sellers; any field without a hint gets an empty string, which
    // the constructor treats as no tooltip.
    const QLatin1String c(campo);
    if (c == u"CODIGOF") {
        return QStringLiteral("Digite o código que é usado pelo fornecedor para identificar o seu ponto.");
    }
    if (c == u"PAGAMENTO" && tipo == TfPessoa::Tipo::Vendedor) {
        return QStringLiteral("Último pagamento da comissão");
    }
    if (c == u"DESCONTO") {
        return QStringLiteral("Digite aqui o desconto que o fornecedor\nconcede ao distribuidor.\n"
                              "Exemplo: Desconto de 25% digite 25,00.\nDigite aqui o desconto que mais ocorre\n"
                              "com os produtos deste fornecedor, este\ndesconto será copiado quando for inserir\n"
                              "um produto. Cada produto pode ter um\ndesconto diferente.");
    }
    return QString();
}

} // namespace

TfPessoa::TfPessoa(TdmA &dm, Tipo tipo, QWidget *parent)
    : TfCadastro(dm, QString::fromLatin1(definicao(tipo).nome), registrosDe(dm, tipo), parent)
    , m_tipo(tipo)
{
    const Definicao d = definicao(tipo);
    setWindowTitle(d.titulo);
    // For a customer this gives "SELECT ID, CODIGO, NOME, … OBSERVACAO FROM CLIENTE WHERE 1 = 2",
    // an empty record set with the columns.
    SelectNenhum = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela
                   + QStringLiteral(" WHERE 1 = 2");
    SelectPesquisa = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela
                     + QStringLiteral(" WHERE CODIGO = :CODIGO");
    SelectTodos = QStringLiteral("SELECT ") + d.colunas + QStringLiteral("FROM ") + d.tabela + u' ';

    // The action handlers call these members rather than the functions themselves.
    enviar = [this](const QString &para, const QString &assunto, const QString &corpo, QString &resultado) {
        EnviarEmail(this->dm(), para, assunto, corpo, QString(), resultado);
    };
    // Each list holds address, number, city, state and postal code in that order; value() yields
    // an empty string for any missing index.
    mostrarRota = [](const QStringList &o, const QStringList &p) {
        MostrarRota(o.value(0), o.value(1), o.value(2), o.value(3), o.value(4), p.value(0), p.value(1), p.value(2),
                    p.value(3), p.value(4));
    };
    mostrarEtiqueta = [](TfEtiqueta &dialogo) { return dialogo.exec(); };

    // The caption (Cliente, Vendedor, Fornecedor) is the panel's key, matching the entries of
    // JanelasPesquisa.
    painel = new TPainelPesquisa(*this, d.titulo, d.tabela);
    painel->comCodigoENome();
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // Each action is added to the window, so its shortcut works while the window has focus, and
    // the window owns it.
    const auto acao = [this](const char *nome, const QString &texto, const QString &dicaAcao) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setToolTip(dicaAcao);
        addAction(a);
        return a;
    };
    aCEP->setToolTip(QStringLiteral("Pesquisa CEP"));
    aCNPJ = acao("aCNPJ", QStringLiteral("..."), QStringLiteral("Pesquisar CNPJ"));
    aEnviarEmail = acao("aEnviarEmail", QStringLiteral("Enviar Email..."), d.dicaEmail);
    aEtiqueta = acao("aEtiqueta", QStringLiteral("Etiqueta..."), QStringLiteral("Etiqueta"));
    // Only customers get the statement report, on Shift+F3; the checks on aRelatorioExtratoCliente
    // below skip it for the other kinds.
    if (tipo == Tipo::Cliente) {
        aRelatorioExtratoCliente = acao("aRelatorioExtratoCliente", QStringLiteral("Relatório Extrato Cliente..."),
                                        QString());
        aRelatorioExtratoCliente->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    }

    // E-mail, route, labels and the customer statement need rows in the
    // list, as the frame's list actions do.
    for (QAction *a : {aEnviarEmail, aEtiqueta}) {
        // Each action takes aRota's enabled state now and follows every later change of it.
        a->setEnabled(aRota->isEnabled());
        connect(aRota, &QAction::enabledChanged, a, &QAction::setEnabled);
    }
    if (aRelatorioExtratoCliente) {
        aRelatorioExtratoCliente->setEnabled(aRota->isEnabled());
        connect(aRota, &QAction::enabledChanged, aRelatorioExtratoCliente, &QAction::setEnabled);
        // The report dialog starts filled with the current row's code and name.
        connect(aRelatorioExtratoCliente, &QAction::triggered, this, [this] {
            TfRelatorioExtratoCliente dialogo(this->dm(), this);
            const RecordSet &rs = registros();
            dialogo.preencher(rs.fieldByName(QStringLiteral("CODIGO")).asInteger(),
                              rs.fieldByName(QStringLiteral("NOME")).asString());
            dialogo.exec();
        });
    }

    pmCadastro->addSeparator();
    pmCadastro->addAction(aEnviarEmail);
    pmCadastro->addAction(aRota);
    pmCadastro->addAction(aEtiqueta);
    if (aRelatorioExtratoCliente) {
        pmCadastro->addAction(aRelatorioExtratoCliente);
    }

    connect(aCEP, &QAction::triggered, this, [this] { aCEPExecute(); });
    connect(aCNPJ, &QAction::triggered, this, [this] { aCNPJExecute(); });
    connect(aRota, &QAction::triggered, this, [this] { aRotaExecute(); });
    connect(aEnviarEmail, &QAction::triggered, this, [this] { aEnviarEmailExecute(); });
    connect(aEtiqueta, &QAction::triggered, this, [this] { aEtiquetaExecute(); });

    // Rows follow d.rotulos. CEP and CNPJ get a line holding the control and a "..." button that
    // runs the look-up action.
    m_formulario = new QFormLayout(tsFormulario);
    for (const auto &[rotulo, campo] : d.rotulos) {
        QWidget *c = criarControle(campo);
        const QString texto = dica(campo.toLatin1().constData(), tipo);
        // Because of the else-if chain, CODIGO and SALDO are only coloured and never take a hint
        // from dica; other fields take one when dica has it.
        if (campo == u"CODIGO") {
            c->setToolTip(QStringLiteral("Deixando o código sem\npreencher, o sistema\natribui o próximo\nautomaticamente."));
            QPalette p = c->palette();
            p.setColor(QPalette::Base, QColor::fromRgb(CorCodigo));
            c->setPalette(p);
        } else if (campo == u"SALDO") {
            QPalette p = c->palette();
            p.setColor(QPalette::Base, QColor(255, 255, 204));
            c->setPalette(p);
        } else if (!texto.isEmpty()) {
            c->setToolTip(texto);
        }
        if (campo == u"CEP" || campo == u"CNPJ") {
            auto *linha = new QWidget(tsFormulario);
            auto *h = new QHBoxLayout(linha);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(c);
            auto *botao = new QToolButton(linha);
            botao->setObjectName(campo == u"CEP" ? QStringLiteral("sbCEP") : QStringLiteral("sbCNPJ"));
            botao->setDefaultAction(campo == u"CEP" ? aCEP : aCNPJ);
            botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
            botao->defaultAction()->setIconText(QStringLiteral("...")); // the icon text drops a trailing "..."
            h->addWidget(botao);
            m_formulario->addRow(rotulo, linha);
        } else {
            m_formulario->addRow(rotulo, c);
        }
    }
    // Every definition has a CODIGO row, so the focus proxy is always a control.
    setFocusProxy(m_controles.value(QStringLiteral("CODIGO")));
    destacarCodigo(dbgLista);
}

// UF (from Estados()), ATIVO ("N" or "S") and TIPO_ARQUIVO become drop-downs, every other field an
// edit, each bound to the window's record set. The object name is a prefix plus the field
// lowercased with its first letter raised: TIPO_ARQUIVO gives "dbcbTipo_arquivo", CNPJ gives
// "dbeCnpj". campo must not be empty, since its first character is written.
QWidget *TfPessoa::criarControle(const QString &campo)
{
    QWidget *w = nullptr;
    if (campo == u"UF" || campo == u"ATIVO" || campo == u"TIPO_ARQUIVO") {
        auto *c = new TDBComboBox(tsFormulario);
        c->setItems(campo == u"UF"      ? Estados()
                    : campo == u"ATIVO" ? QStringList{QStringLiteral("N"), QStringLiteral("S")}
                                        : TiposArquivo);
        c->setDataField(&registros(), campo);
        c->setPrompt(dm().prompt());
        w = c;
    } else {
        auto *e = new TDBEdit(tsFormulario);
        e->setDataField(&registros(), campo);
        e->setPrompt(dm().prompt());
        w = e;
    }
    QString nome = campo.toLower();
    nome[0] = nome[0].toUpper();
    w->setObjectName((qobject_cast<TDBComboBox *>(w) ? QStringLiteral("dbcb") : QStringLiteral("dbe")) + nome);
    // Keyed by field name; a repeated field replaces the earlier control.
    m_controles.insert(campo, w);
    return w;
}

// Only edits are committed, drop-downs are not. The first edit that refuses its text stops the
// look-up before it runs.
void TfPessoa::consultar(const std::function<void()> &trabalho)
{
    // Typed text not yet stored counts: the look-up reads the field.
    for (QWidget *w : std::as_const(m_controles)) {
        if (auto *e = qobject_cast<TDBEdit *>(w)) {
            if (!e->commit()) {
                return;
            }
        }
    }
    executar(trabalho);
}

void TfPessoa::aCEPExecute()
{
    consultar([this] {
        // The result's text and question are shown first; the row takes the address only when the
        // user confirms.
        const EnderecoCEP e = ConsultarCEP(registros().fieldByName(QStringLiteral("CEP")).asString());
        if (confirmarConsulta(e.texto, e.pergunta())) {
            AplicarCEP(registros(), e);
        }
    });
}

void TfPessoa::aCNPJExecute()
{
    consultar([this] {
        // The second argument is true only in the seller window.
        const EmpresaCNPJ e = ConsultarCNPJ(registros().fieldByName(QStringLiteral("CNPJ")).asString(),
                                            m_tipo == Tipo::Vendedor);
        if (confirmarConsulta(e.texto, e.pergunta())) {
            AplicarCNPJ(registros(), e);
        }
    });
}

void TfPessoa::aRotaExecute()
{
    executar([this] {
        // campos and the query's columns share their order, so the store row's field(i) pairs with
        // campos[i]; with no store row the origin parts are empty.
        const QStringList campos = {QStringLiteral("ENDERECO"), QStringLiteral("NUMERO"), QStringLiteral("CIDADE"),
                                    QStringLiteral("UF"), QStringLiteral("CEP")};
        const auto loja = dm().Pesquisar(
            QStringLiteral("SELECT ENDERECO, NUMERO, CIDADE, UF, CEP FROM CONFIGURAR WHERE ID = 1"));
        QStringList origem;
        QStringList destino;
        for (int i = 0; i < campos.size(); ++i) {
            origem << (loja->isEmpty() ? QString() : loja->field(i).asString());
            destino << registros().fieldByName(campos[i]).asString();
        }
        mostrarRota(origem, destino);
    });
}

void TfPessoa::aEnviarEmailExecute()
{
    QString assunto;
    QString mensagem;
    Prompt *p = dm().prompt();
    // Cancelling either prompt ends without sending; the message is not asked for when the subject
    // is cancelled.
    if (!p->entrada(QStringLiteral("Email"), QStringLiteral("Assunto"), assunto)
        || !p->entrada(QStringLiteral("Email"), QStringLiteral("Mensagem"), mensagem)) {
        return;
    }
    // The body is built once for every row, from the kind's greeting, the message and the store's
    // name.
    const QString corpo = CorpoEmail(definicao(m_tipo).saudacao, mensagem, dm().config.NomeBanca);
    int enviados = 0;
    QString erros;
    RecordSet &rs = registros();
    // One message at a time, with the count and "Cancelar" on screen; the
    // window keeps repainting while a server takes its time.
    auto progresso = ui::progresso(QStringLiteral("Email"), rs.recordCount());
    executar([&] {
        int feitos = 0;
        // The walk moves the current row, so afterwards the window shows the last row reached.
        rs.first();
        while (!rs.eof()) {
            const QString email = rs.fieldByName(QStringLiteral("EMAIL")).asString();
            // The step shows, say, "Enviando 3 de 120: " and the address, or the name when the row
            // has none; a false return stops before that row.
            if (!progresso->passo(feitos,
                                  QStringLiteral("Enviando %1 de %2: %3")
                                      .arg(fmt::numero(QStringLiteral(",0"), qint64(feitos + 1)),
                                           fmt::numero(QStringLiteral(",0"), qint64(rs.recordCount())),
                                           email.isEmpty() ? rs.fieldByName(QStringLiteral("NOME")).asString() : email))) {
                break;
            }
            // A row without an address is reported with its code and name and still counts as
            // done.
            if (email.isEmpty()) {
                erros += QStringLiteral("Erro: Email não cadastrado: ") + rs.fieldByName(QStringLiteral("CODIGO")).asString()
                         + u' ' + rs.fieldByName(QStringLiteral("NOME")).asString() + u'\n';
            } else {
                QString resultado;
                progresso->aguardar([&] { enviar(email, assunto, corpo, resultado); });
                if (progresso->cancelado()) {
                    break; // the message being sent when the user cancelled is not counted
                }
                // An empty resultado means sent; any other text is that row's error line.
                if (resultado.isEmpty()) {
                    ++enviados;
                } else {
                    erros += resultado + u'\n';
                }
            }
            ++feitos;
            rs.next();
        }
    });
    // Read before reset, which destroys the progress.
    const bool cancelado = progresso->cancelado();
    progresso.reset();
    if (cancelado) {
        erros += QStringLiteral("Envio cancelado.\n");
    }
    // Three sent and one row without an address gives "Email enviado: 3", a blank line, then that
    // row's error line, followed by "Envio cancelado." when cancelled.
    p->informacao(QStringLiteral("Email"), QStringLiteral("Email enviado: ")
                                               + fmt::numero(QStringLiteral(",0"), qint64(enviados)) + QStringLiteral("\n\n")
                                               + erros);
}

void TfPessoa::aEtiquetaExecute()
{
    TfEtiqueta dialogo(dm(), this);
    dialogo.setHelpContext(helpContext());
    // Anything but acceptance prints nothing.
    if (mostrarEtiqueta(dialogo) != QDialog::Accepted) {
        return;
    }
    executar([&] {
        // The label geometry comes from the dialog's texts, the labels from the window's record
        // set, and a report module built on the data module prints them.
        const GeometriaEtiqueta geometria = GeometriaDosTextos(dialogo.textos());
        TdmR dmR(dm());
        PrepararEtiquetas(dmR, geometria, EtiquetasDe(registros()));
        dmR.Executar();
    });
}
