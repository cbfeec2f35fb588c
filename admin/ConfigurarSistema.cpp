/*
 * Builds the configuration dialog and loads the configuration row into it through LerConfiguracao
 * in FormCreate. The edits made by the texto and mascarado helpers are registered in m_textos with
 * their column, so loading and collecting run over one list. The state and SSL combos and the four
 * menu switches instead carry their own change flags, which are set only by signals connected
 * after loading. alteracoes gathers just the changed values, and aOKExecute warns about folders,
 * confirms the purge switch, saves through SalvarConfiguracao and copies two switches into
 * dm().config.
 */
#include "admin/ConfigurarSistema.h"

#include "data/ModuloDados.h"
#include "data/Cadastros.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "data/Regras.h"
#include "data/Web.h"
#include "widgets/Controles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace {

using C = ColunaConfiguracao;

const QString DicaMensagem = QStringLiteral(
    "Esta mensagem será apresentada para todos os pontos\nno relatório nota, chamada encalhe, extrato conta corrente\n"
    "e extrato estoque se o campo mensagem estiver marcado.");

// Tool button that triggers the given action: an action with an icon shows only the icon, one
// without shows only its text. The style is chosen once, here, from the icon the action has at
// this moment.
QToolButton *botao(QWidget *pai, QAction *acao)
{
    auto *b = new QToolButton(pai);
    b->setDefaultAction(acao);
    b->setToolButtonStyle(acao->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return b;
}

// A row of controls, each text a label for the control that follows it.
QHBoxLayout *linha(QWidget *pai, std::initializer_list<std::pair<QString, QWidget *>> controles)
{
    auto *h = new QHBoxLayout;
    for (const auto &[texto, controle] : controles) {
        // An empty text adds no label, so the first control of a row can take its label from the
        // form row instead, as the Endereço and Cidade rows do.
        if (!texto.isEmpty()) {
            auto *l = new QLabel(texto, pai);
            // The buddy makes a mnemonic in the text, such as the P of "&Porta", move focus to
            // that control.
            l->setBuddy(controle);
            h->addWidget(l);
        }
        h->addWidget(controle);
    }
    return h;
}

// Fills an edit with a looked-up value, as the user would: a change to save.
void preencher(QLineEdit *edit, const QString &valor)
{
    // An empty looked-up value keeps what is already in the edit, so a look-up that found only
    // some fields does not blank the others.
    if (!valor.isEmpty()) {
        edit->setText(valor);
        // setText clears the modified flag and alteracoes saves only modified edits, so without
        // this the filled value would not be saved.
        edit->setModified(true);
    }
}

} // namespace

// Creates the widgets, lays them out and loads the saved row through FormCreate, and only then
// connects the change signals, so loading raises no change flag.
TfConfigurarSistema::TfConfigurarSistema(TdmA &dm, QWidget *parent)
    : TfDialogo(dm, QStringLiteral("fConfigurarSistema"), parent)
{
    setWindowTitle(QStringLiteral("Configurar Sistema"));
    // Default for escolherPasta, which escolher calls with the action's text as title and the
    // edit's current text as the start folder.
    escolherPasta = [this](const QString &titulo, const QString &inicio) {
        return QFileDialog::getExistingDirectory(this, titulo, inicio);
    };

    // Makes a plain edit for a text column, limits typing to the column's size from TamanhoColuna,
    // and registers it in m_textos so FormCreate loads it and alteracoes collects it.
    const auto texto = [this](const char *nome, C coluna, const QString &dica = QString()) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(TamanhoColuna(coluna));
        e->setToolTip(dica);
        m_textos.append({coluna, e});
        return e;
    };
    // Masked edits get no length limit here and also go into m_textos; FormCreate and alteracoes
    // tell them apart with qobject_cast so they read and write valor() instead of the displayed
    // text.
    const auto mascarado = [this](const char *nome, C coluna, QStringView mascara) {
        auto *e = new TMaskEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMascara(mascara);
        m_textos.append({coluna, e});
        return e;
    };

    // Shop and address.
    eNomeBanca = texto("eNomeBanca", C::NomeBanca);
    eContato = texto("eContato", C::Contato);
    eEndereco = texto("eEndereco", C::Endereco);
    eNumero = texto("eNumero", C::Numero);
    eNumero->setMaximumWidth(60);
    eComplemento = texto("eComplemento", C::Complemento);
    eBairro = texto("eBairro", C::Bairro);
    eCidade = texto("eCidade", C::Cidade);
    cbUF = new QComboBox(this);
    cbUF->setObjectName(QStringLiteral("cbUF"));
    cbUF->addItems(Estados());
    // As many visible items as states lists them all without scrolling.
    cbUF->setMaxVisibleItems(int(Estados().size()));
    meCEP = mascarado("meCEP", C::CEP, fmt::MascaraCEP);
    meCEP->setMaximumWidth(100);
    aCEP->setToolTip(QStringLiteral("Pesquisa CEP"));
    meFone1 = mascarado("meFone1", C::Fone1, fmt::MascaraFone);
    meFone2 = mascarado("meFone2", C::Fone2, fmt::MascaraFone);
    meFone3 = mascarado("meFone3", C::Fone3, fmt::MascaraFone);
    // Starts without a mask; FormCreate picks the mask from the saved value and meCNPJExit from
    // the value typed.
    meCNPJ = mascarado("meCNPJ", C::CNPJ, QStringView());
    meCNPJ->setToolTip(QStringLiteral("Digite somente os números do cnpj ou cpf"));
    aCNPJ = novaAcao("aCNPJ", QStringLiteral("..."));
    aCNPJ->setToolTip(QStringLiteral("Pesquisar CNPJ"));
    eIE = texto("eIE", C::IE);
    eEmail = texto("eEmail", C::Email,
                   QStringLiteral("Este email é o remetente de todos os emails enviados pelo sistema\r\n"
                                  "e tem que ser do mesmo provedor do servidor SMTP."));
    eSite = texto("eSite", C::Site);

    // Sender of e-mail.
    eServidorSMTP = texto("eServidorSMTP", C::ServidorSMTP,
                          QStringLiteral("O provedor do email informa o nome do servidor SMTP.\r\nExemplos:\r\n"
                                         "smtp.gmail.com\r\nsmtp.mail.yahoo.com.br\r\nsmtp-mail.outlook.com"));
    eLogin = texto("eLogin", C::Login);
    // The password is never shown: typing one replaces the saved one, an
    // empty field keeps it.
    eSenha = new QLineEdit(this);
    eSenha->setObjectName(QStringLiteral("eSenha"));
    eSenha->setEchoMode(QLineEdit::Password);
    eSenha->setMaxLength(TamanhoColuna(C::Senha));
    eSenha->setPlaceholderText(QStringLiteral("(não alterada)"));
    ePorta = texto("ePorta", C::Porta, QStringLiteral("25\r\n587"));
    somenteDigitos(ePorta);
    cbSSL = new QComboBox(this);
    cbSSL->setObjectName(QStringLiteral("cbSSL"));
    cbSSL->setEditable(true);
    cbSSL->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    cbSSL->lineEdit()->setMaxLength(TamanhoColuna(C::SSL));
    // The pattern "[0-3]?" lets the field hold one digit from 0 to 3 or stay empty, empty being
    // the choice the tooltip gives for no secure connection.
    cbSSL->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-3]?")), cbSSL));
    cbSSL->setToolTip(QStringLiteral("Conexão segura\r\nNão preencher se não requer conexão segura\r\n"
                                     "0 SSL 2\r\n1 SSL 2 ou 3\r\n2 SSL 3\r\n3 TLS 1"));

    // Messages at the foot of the reports.
    eMensagem1 = texto("eMensagem1", C::Mensagem1, DicaMensagem);
    eMensagem2 = texto("eMensagem2", C::Mensagem2, DicaMensagem);
    eMensagem3 = texto("eMensagem3", C::Mensagem3, DicaMensagem);
    eMensagem4 = texto("eMensagem4", C::Mensagem4, DicaMensagem);

    // Folders.
    ePastaBackup = texto("ePastaBackup", C::PastaBackup,
                         QStringLiteral("Pasta para salvar o arquivo de backup.\r\nC:\\Velto\\Backup\\"));
    ePastaDocumentos = texto("ePastaDocumentos", C::PastaDocumentos,
                             QStringLiteral("Pasta para salvar nota e chamada encalhe.\r\n"
                                            "Se não preencher, vai salvar na pasta:\r\nMeus Documentos\\Velto"));
    ePastaCapa = texto("ePastaCapa", C::PastaCapa,
                       QStringLiteral("Pasta das imagens das capas (*.jpg).\r\n"
                                      "Pode ser uma pasta deste computador ou da rede."));
    const QIcon pasta(QStringLiteral(":/icones/folder.png"));
    aPastaBackup = novaAcao("aPastaBackup", QStringLiteral("Pasta Backup"));
    aPastaDocumentos = novaAcao("aPastaDocumentos", QStringLiteral("Pasta Documentos"));
    aPastaCapa = novaAcao("aPastaCapa", QStringLiteral("Pasta Capa"));
    // The icons are set before the layout calls botao, so these three buttons come out icon-only;
    // the action text still serves as the folder dialog's title.
    for (QAction *a : {aPastaBackup, aPastaDocumentos, aPastaCapa}) {
        a->setIcon(pasta);
    }

    // The switches and the map, in the pop-up menu.
    aFecharNota = novaAcao("aFecharNota", QStringLiteral("Fechar Nota"));
    aFecharCE = novaAcao("aFecharCE", QStringLiteral("Fechar Chamada Encalhe"));
    aDicas = novaAcao("aDicas", QStringLiteral("Dicas"));
    aExpurgo = novaAcao("aExpurgo", QStringLiteral("Expurgo"));
    // Each switch is paired with its column for mostrarChaves and alteracoes. The entries live in
    // a std::array member whose elements never move, so the references the change handlers capture
    // later stay valid for the window's life.
    m_chaves = {{{aFecharNota, C::FecharNota}, {aFecharCE, C::FecharCE}, {aDicas, C::Dicas}, {aExpurgo, C::Expurgo}}};
    pmConfigurar = new QMenu(this);
    pmConfigurar->setObjectName(QStringLiteral("pmConfigurar"));
    pmConfigurar->addAction(aRota);
    pmConfigurar->addSeparator();
    for (QAction *a : {aFecharNota, aFecharCE, aDicas, aExpurgo}) {
        a->setCheckable(true);
        pmConfigurar->addAction(a);
    }
    // A right-click on the window pops pmConfigurar at the click; mapToGlobal turns the
    // window-local point into screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmConfigurar->popup(mapToGlobal(p)); });

    // Layout.
    auto *form = new QFormLayout;
    corpo()->addLayout(form);
    const auto rotulo = [this](const QString &t, QWidget *buddy) {
        auto *l = new QLabel(t, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(rotulo(QStringLiteral("&Nome Banca"), eNomeBanca), eNomeBanca);
    form->addRow(rotulo(QStringLiteral("Con&tato"), eContato), eContato);
    auto *endereco = linha(this, {{QString(), eEndereco}, {QString(), eNumero}, {QString(), eComplemento}});
    // Stretches 4, 0 and 3 give the street most of the spare width, the number none beyond its
    // natural size, and the complement the rest.
    endereco->setStretch(0, 4);
    endereco->setStretch(2, 3);
    form->addRow(rotulo(QStringLiteral("Ende&reço"), eEndereco), endereco);
    form->addRow(rotulo(QStringLiteral("&Bairro"), eBairro), eBairro);
    auto *cidade = linha(this, {{QString(), eCidade}, {QStringLiteral("UF"), cbUF}, {QStringLiteral("CEP"), meCEP}});
    cidade->addWidget(botao(this, aCEP));
    // Only the city stretches; UF, CEP and the look-up button keep their natural widths.
    cidade->setStretch(0, 1);
    form->addRow(rotulo(QStringLiteral("Ci&dade"), eCidade), cidade);
    form->addRow(rotulo(QStringLiteral("&Fone 1"), meFone1),
                 linha(this,
                       {{QString(), meFone1}, {QStringLiteral("F&one 2"), meFone2}, {QStringLiteral("Fon&e 3"), meFone3}}));
    auto *documentos = linha(this, {{QString(), meCNPJ}});
    documentos->addWidget(botao(this, aCNPJ));
    documentos->addLayout(linha(this, {{QStringLiteral("&IE"), eIE}}));
    form->addRow(rotulo(QStringLiteral("CNP&J"), meCNPJ), documentos);
    form->addRow(rotulo(QStringLiteral("E&mail"), eEmail), eEmail);
    form->addRow(rotulo(QStringLiteral("&Site"), eSite), eSite);

    auto *smtp = new QGroupBox(QStringLiteral("Servidor SMTP"), this);
    auto *formSmtp = new QFormLayout(smtp);
    formSmtp->addRow(rotulo(QStringLiteral("Ser&vidor"), eServidorSMTP),
                     linha(this,
                           {{QString(), eServidorSMTP}, {QStringLiteral("&Porta"), ePorta}, {QStringLiteral("SSL"), cbSSL}}));
    formSmtp->addRow(rotulo(QStringLiteral("Lo&gin"), eLogin),
                     linha(this, {{QString(), eLogin}, {QStringLiteral("Sen&ha"), eSenha}}));
    ePorta->setMaximumWidth(80);
    form->addRow(smtp);

    form->addRow(rotulo(QStringLiteral("Mensagem &1"), eMensagem1), eMensagem1);
    form->addRow(rotulo(QStringLiteral("Mensagem &2"), eMensagem2), eMensagem2);
    form->addRow(rotulo(QStringLiteral("Mensagem &3"), eMensagem3), eMensagem3);
    form->addRow(rotulo(QStringLiteral("Mensagem &4"), eMensagem4), eMensagem4);

    auto *pastas = new QGroupBox(QStringLiteral("Pasta"), this);
    auto *formPastas = new QFormLayout(pastas);
    // Each folder row is its label text, its edit and its browse action; the loop builds the row
    // and binds the action to escolher with that edit.
    const std::pair<const char *, std::pair<QLineEdit *, QAction *>> linhasPasta[] = {
        {"Bac&kup", {ePastaBackup, aPastaBackup}},
        {"Doc&umentos", {ePastaDocumentos, aPastaDocumentos}},
        {"C&apa", {ePastaCapa, aPastaCapa}}};
    for (const auto &[t, par] : linhasPasta) {
        auto *h = linha(this, {{QString(), par.first}});
        h->addWidget(botao(this, par.second));
        formPastas->addRow(rotulo(QString::fromUtf8(t), par.first), h);
        QLineEdit *edit = par.first;
        // The title is read once, here, so later changes to the action text do not reach the
        // folder dialog.
        const QString titulo = par.second->text();
        connect(par.second, &QAction::triggered, this, [this, edit, titulo] { escolher(edit, titulo); });
    }
    form->addRow(pastas);
    // Width 640, height taken from the layout's size hint.
    resize(640, sizeHint().height());

    // The look-up buttons show "...", which an action's icon text leaves out.
    aCEP->setIconText(QStringLiteral("..."));
    aCNPJ->setIconText(QStringLiteral("..."));
    // Made once and owned by meCNPJ; meCNPJEnter installs it and meCNPJExit removes it, so the
    // digits-only rule holds only while the field has focus.
    m_cnpjDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), meCNPJ);

    FormCreate();

    // Only what the user does from here on counts as a change.
    connect(cbUF, &QComboBox::currentIndexChanged, this, [this] { m_alteradoUF = true; });
    connect(cbSSL, &QComboBox::currentTextChanged, this, [this] { m_alteradoSSL = true; });
    for (Chave &c : m_chaves) {
        // triggered comes only from the user (or trigger()), not from setChecked, so mostrarChaves
        // never raises these flags.
        connect(c.acao, &QAction::triggered, this, [&c] { c.alterada = true; });
    }
    connect(aCEP, &QAction::triggered, this, [this] { aCEPExecute(); });
    connect(aCNPJ, &QAction::triggered, this, [this] { aCNPJExecute(); });
    connect(aRota, &QAction::triggered, this, [this] { aRotaExecute(); });
    // Focus given to the window lands in the name edit.
    setFocusProxy(eNomeBanca);
}

void TfConfigurarSistema::FormCreate()
{
    m_lida = LerConfiguracao(dm());
    for (const auto &[coluna, edit] : std::as_const(m_textos)) {
        const QString &valor = m_lida[coluna];
        // Masked edits take the stored value through setValor; meCNPJ first gets the mask
        // fmt::mascaraDocumento chooses for that value.
        if (auto *me = qobject_cast<TMaskEdit *>(edit)) {
            if (me == meCNPJ) {
                me->setMascara(fmt::mascaraDocumento(valor));
            }
            me->setValor(valor);
        } else {
            edit->setText(valor);
            edit->setModified(false);
        }
    }
    // findText gives -1 for a state not in the list, and index -1 leaves the combo with no
    // selection.
    cbUF->setCurrentIndex(cbUF->findText(m_lida[C::UF]));
    cbSSL->setEditText(m_lida[C::SSL]);
    mostrarChaves();
}

// Sets each switch's check from the row as read; setChecked does not emit triggered, so no change
// flag is raised.
void TfConfigurarSistema::mostrarChaves()
{
    for (const Chave &c : m_chaves) {
        c.acao->setChecked(m_lida.ligado(c.coluna));
    }
}

// Linear search over the four switches by their action.
TfConfigurarSistema::Chave &TfConfigurarSistema::chave(const QAction *acao)
{
    return *std::find_if(m_chaves.begin(), m_chaves.end(), [acao](const Chave &c) { return c.acao == acao; });
}

void TfConfigurarSistema::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    // The switches are the database's, not marks remembered from the last
    // time the window was open.
    if (!m_mostrada) {
        m_mostrada = true;
        mostrarChaves();
    }
}

// Acts only on focus events of meCNPJ; every event is still passed on to TfDialogo.
bool TfConfigurarSistema::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == meCNPJ) {
        if (event->type() == QEvent::FocusIn) {
            meCNPJEnter();
        } else if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            meCNPJExit();
        }
    }
    return TfDialogo::eventFilter(watched, event);
}

void TfConfigurarSistema::meCNPJEnter()
{
    // Typed as digits only: CPF or CNPJ.
    meCNPJ->setMascara(QStringView());
    // With no mask bounding the text, the length limit comes from the column size.
    meCNPJ->setMaxLength(TamanhoColuna(C::CNPJ));
    meCNPJ->setValidator(m_cnpjDigitos);
}

// Drops the digits-only validator so the mask characters are accepted, then chooses the mask from
// the value now typed, so bare digits are shown formatted again.
void TfConfigurarSistema::meCNPJExit()
{
    meCNPJ->setValidator(nullptr);
    meCNPJ->setMascara(fmt::mascaraDocumento(meCNPJ->valor()));
}

// Builds the column to value map: modified edits of m_textos, a non-empty password, the state and
// SSL values if their flags are set, and each switch whose flag is set as "S" or "N".
AlteracoesConfiguracao TfConfigurarSistema::alteracoes() const
{
    AlteracoesConfiguracao a;
    for (const auto &[coluna, edit] : m_textos) {
        if (edit->isModified()) {
            const auto *me = qobject_cast<const TMaskEdit *>(edit);
            // Masked edits give valor() rather than the text with its mask characters.
            a.insert(coluna, me ? me->valor() : edit->text());
        }
    }
    if (!eSenha->text().isEmpty()) {
        a.insert(C::Senha, eSenha->text());
    }
    if (m_alteradoUF) {
        a.insert(C::UF, cbUF->currentText());
    }
    if (m_alteradoSSL) {
        a.insert(C::SSL, cbSSL->currentText());
    }
    for (const Chave &c : m_chaves) {
        if (c.alterada) {
            a.insert(c.coluna, c.acao->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
        }
    }
    return a;
}

void TfConfigurarSistema::aOKExecute()
{
    // With no prompt, the folder warnings are skipped and the purge question is not asked, so a
    // checked purge switch is saved as checked.
    Prompt *p = dm().prompt();
    // A folder that does not exist is only a warning: it is saved anyway.
    for (const auto &[titulo, texto] : AvisosPastas(alteracoes())) {
        if (p) {
            p->aviso(titulo, texto);
        }
    }
    if (aExpurgo->isChecked() && p
        && p->mensagem(QStringLiteral("Expurgo Ativado"),
                       QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada encalhe e "
                                      "movimento.\n\nManter expurgo ativado?"),
                       Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao)
               != Prompt::Sim) {
        // Any answer but Sim turns purge off and marks it changed, so the save writes "N" even
        // when the user did not touch the switch this time.
        aExpurgo->setChecked(false);
        chave(aExpurgo).alterada = true;
    }
    // alteracoes() is called again because the purge answer may have changed the switch after the
    // folder check.
    SalvarConfiguracao(dm(), alteracoes());
    // These run only after SalvarConfiguracao returns, so if it throws, dm().config keeps its old
    // values.
    dm().config.Dicas = aDicas->isChecked();
    dm().config.Expurgo = aExpurgo->isChecked();
}

// Cancelling leaves the edit unchanged. The folder gets native separators and one trailing
// separator: on Windows, C:/Dados becomes C:\Dados\. setModified marks it for saving, since
// setText clears that flag.
void TfConfigurarSistema::escolher(QLineEdit *edit, const QString &titulo)
{
    const QString pasta = escolherPasta(titulo, edit->text());
    if (pasta.isEmpty()) {
        return;
    }
    QString texto = QDir::toNativeSeparators(pasta);
    if (!texto.endsWith(QDir::separator())) {
        texto += QDir::separator();
    }
    edit->setText(texto);
    edit->setModified(true);
}

// Looks up the typed CEP and, once confirmarConsulta agrees, fills street, district and city as
// user changes.
void TfConfigurarSistema::aCEPExecute()
{
    executar([this] {
        const EnderecoCEP e = ConsultarCEP(meCEP->valor());
        if (!confirmarConsulta(e.texto, e.pergunta())) {
            return;
        }
        preencher(eEndereco, e.logradouro);
        preencher(eBairro, e.bairro);
        preencher(eCidade, e.localidade);
        if (!e.uf.isEmpty()) {
            // A state that differs from the current one emits currentIndexChanged and so raises
            // m_alteradoUF; a state not in the list gives index -1 and clears the combo.
            cbUF->setCurrentIndex(cbUF->findText(e.uf));
        }
    });
}

// Same as the CEP look-up but from the CNPJ, also filling number, complement and CEP.
void TfConfigurarSistema::aCNPJExecute()
{
    executar([this] {
        const EmpresaCNPJ e = ConsultarCNPJ(meCNPJ->valor(), true);
        if (!confirmarConsulta(e.texto, e.pergunta())) {
            return;
        }
        preencher(eEndereco, e.logradouro);
        preencher(eNumero, e.numero);
        preencher(eComplemento, e.complemento);
        preencher(eBairro, e.bairro);
        preencher(eCidade, e.municipio);
        if (!e.uf.isEmpty()) {
            cbUF->setCurrentIndex(cbUF->findText(e.uf));
        }
        if (!e.cep.isEmpty()) {
            meCEP->setValor(e.cep);
            // The CEP is set through setValor and then marked modified explicitly so alteracoes
            // saves it.
            meCEP->setModified(true);
        }
    });
}

void TfConfigurarSistema::aRotaExecute()
{
    // The newsstand on the map, at the address typed here.
    MostrarMapa(eEndereco->text(), eNumero->text(), eCidade->text(), cbUF->currentText(), meCEP->valor());
}
