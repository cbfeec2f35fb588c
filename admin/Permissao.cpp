/*
 * Lets an administrator edit a user's rights as a tree of check boxes and manage the users
 * themselves. m_arvore holds the nodes and their marks, m_itens maps each node index to its tree
 * item, and m_permissoes reads and writes the server; the widget only mirrors m_arvore.
 * m_preenchendo is raised while code sets check states or fills the user list, so itemAlterado and
 * usuarioEscolhido ignore those changes. Edits set m_alterado, and switching user, closing,
 * inserting, synchronizing and cloning first settle pending changes with a Sim, Nao or Cancelar
 * question.
 */
#include "admin/Permissao.h"

#include "admin/Usuario.h"
#include "data/Funcoes.h"
#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Prompt.h"
#include "base/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using permissao::No;

namespace {

// "Usuário: X" and the question, OK/Cancel.
bool confirmar(Prompt *prompt, const QString &titulo, const QString &usuario, const QString &pergunta)
{
    // Only Ok counts as yes. The prompt is used without a check, so callers need dm().prompt() to
    // be set.
    return prompt->mensagem(titulo, QStringLiteral("Usuário: ") + usuario + QStringLiteral("\n\n") + pergunta,
                            Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
           == Prompt::Ok;
}

} // namespace

TfPermissao::TfPermissao(TdmA &dm, QWidget *parent) : TfBase(dm, QStringLiteral("fPermissao"), parent), m_permissoes(dm)
{
    setWindowTitle(QStringLiteral("Permissão"));
    // Default for mostrarUsuario: the dialog runs modally and counts as done only when accepted.
    mostrarUsuario = [](TfUsuario &d) { return d.exec() == QDialog::Accepted; };

    tvPermissao = new QTreeWidget(this);
    tvPermissao->setObjectName(QStringLiteral("tvPermissao"));
    tvPermissao->setHeaderHidden(true);
    tvPermissao->setColumnCount(1);
    tvPermissao->setContextMenuPolicy(Qt::CustomContextMenu);

    cbUsuario = new QComboBox(this);
    cbUsuario->setObjectName(QStringLiteral("cbUsuario"));
    cbUsuario->setMaxVisibleItems(30);
    cbUsuario->setMinimumContentsLength(20);
    auto *lUsuario = new QLabel(QStringLiteral("&Usuário"), this);
    lUsuario->setBuddy(cbUsuario);

    aAplicar = new QAction(QStringLiteral("&Aplicar"), this);
    aAplicar->setObjectName(QStringLiteral("aAplicar"));
    aCancelar = new QAction(QStringLiteral("Cancela&r"), this);
    aCancelar->setObjectName(QStringLiteral("aCancelar"));
    bAplicar = new QPushButton(aAplicar->text(), this);
    bAplicar->setObjectName(QStringLiteral("bAplicar"));
    bCancelar = new QPushButton(aCancelar->text(), this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    // The buttons mirror the actions: a click triggers the action, and the action's changed signal
    // copies its enabled state, so setAlterado greys the buttons too.
    connect(bAplicar, &QPushButton::clicked, aAplicar, &QAction::trigger);
    connect(bCancelar, &QPushButton::clicked, aCancelar, &QAction::trigger);
    connect(aAplicar, &QAction::changed, this, [this] { bAplicar->setEnabled(aAplicar->isEnabled()); });
    connect(aCancelar, &QAction::changed, this, [this] { bCancelar->setEnabled(aCancelar->isEnabled()); });
    // Through executar, atualizarAcoes runs after each command.
    connect(aAplicar, &QAction::triggered, this, [this] { executar([this] { aAplicarExecute(); }); });
    connect(aCancelar, &QAction::triggered, this, [this] { executar([this] { aCancelarExecute(); }); });

    // The pop-up menu, also behind the "Opções" button.
    pmPermissao = new QMenu(this);
    pmPermissao->setObjectName(QStringLiteral("pmPermissao"));
    // Adds a menu item bound to a member function through executar, and also adds the item to the
    // window so its shortcut works while the menu is closed.
    const auto acao = [this](QMenu *menu, const QString &nome, const QString &texto, void (TfPermissao::*fn)()) {
        QAction *a = menu->addAction(texto);
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, fn] { executar([this, fn] { (this->*fn)(); }); });
        addAction(a);
        return a;
    };
    QMenu *mUsuario = pmPermissao->addMenu(QStringLiteral("Usuário"));
    aUsuarioInserir = acao(mUsuario, QStringLiteral("aUsuarioInserir"), QStringLiteral("Inserir..."),
                           &TfPermissao::aUsuarioInserirExecute);
    aUsuarioAlterarSenha = acao(mUsuario, QStringLiteral("aUsuarioAlterarSenha"), QStringLiteral("Alterar Senha..."),
                                &TfPermissao::aUsuarioAlterarSenhaExecute);
    aUsuarioDeletar = acao(mUsuario, QStringLiteral("aUsuarioDeletar"), QStringLiteral("Deletar..."),
                           &TfPermissao::aUsuarioDeletarExecute);
    aUsuarioSincronizar = acao(mUsuario, QStringLiteral("aUsuarioSincronizar"), QStringLiteral("Sincronizar"),
                               &TfPermissao::aUsuarioSincronizarExecute);
    mPermissao = pmPermissao->addMenu(QStringLiteral("Permissão"));
    mPermissao->setObjectName(QStringLiteral("mPermissao"));
    aPermissaoInserir = acao(mPermissao, QStringLiteral("aPermissaoInserir"), QStringLiteral("Inserir..."),
                             &TfPermissao::aPermissaoInserirExecute);
    aPermissaoDeletar = acao(mPermissao, QStringLiteral("aPermissaoDeletar"), QStringLiteral("Deletar..."),
                             &TfPermissao::aPermissaoDeletarExecute);
    mPermissao->addSeparator();
    // The standard sets, grouped by their first name.
    QHash<QString, QMenu *> grupos;
    for (const QStringList &pacote : permissao::Arvore::pacotes()) {
        QMenu *menu = mPermissao;
        // A one-name set goes straight into mPermissao; a longer one goes into a submenu named by
        // its first name, made on first use, as an item named by its last, so {"A","B"} becomes
        // item B under submenu A.
        if (pacote.size() > 1) {
            menu = grupos.value(pacote.first());
            if (!menu) {
                menu = mPermissao->addMenu(pacote.first());
                grupos.insert(pacote.first(), menu);
            }
        }
        QAction *a = menu->addAction(pacote.last());
        // Spaces are removed from the joined names: {"A x","B"} gives "aPacoteAxB".
        a->setObjectName(QStringLiteral("aPacote") + pacote.join(QString()).remove(u' '));
        connect(a, &QAction::triggered, this, [this, pacote] { executar([this, pacote] { aPacoteExecute(pacote); }); });
    }
    aClonar = acao(pmPermissao, QStringLiteral("aClonar"), QStringLiteral("Clonar"), &TfPermissao::aClonarExecute);
    connect(tvPermissao, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmPermissao->popup(tvPermissao->viewport()->mapToGlobal(p)); });
    auto *bOpcoes = new QToolButton(this);
    bOpcoes->setObjectName(QStringLiteral("bOpcoes"));
    bOpcoes->setText(QStringLiteral("&Opções"));
    bOpcoes->setToolTip(QStringLiteral("Usuários, permissões prontas e clonar (também no botão direito do mouse)"));
    bOpcoes->setMenu(pmPermissao);
    bOpcoes->setPopupMode(QToolButton::InstantPopup);

    auto *linha = new QHBoxLayout;
    linha->addWidget(lUsuario);
    linha->addWidget(cbUsuario, 1);
    linha->addWidget(bOpcoes);
    linha->addStretch();
    linha->addWidget(bAplicar);
    linha->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvPermissao, 1);
    layout->addLayout(linha);
    resize(520, 640);

    connect(tvPermissao, &QTreeWidget::itemChanged, this, &TfPermissao::itemAlterado);
    connect(cbUsuario, &QComboBox::currentIndexChanged, this, [this] { executar([this] { usuarioEscolhido(); }); });

    // Order matters: the tree must exist before the user list is filled (with m_preenchendo
    // raised, so no load happens), and carregar then loads the selected user.
    construirArvore();
    preencherUsuarios(QString());
    carregar();
}

// Refreshes the actions after every command, since any of them may change the user list or the
// selection.
void TfPermissao::executar(const std::function<void()> &trabalho)
{
    TfBase::executar(trabalho);
    atualizarAcoes();
}

// Items are made in node order and a child is attached to m_itens[no.pai], so each node's parent
// must come before it. m_preenchendo keeps the initial setCheckState calls from reaching
// itemAlterado.
void TfPermissao::construirArvore()
{
    ui::CursorEspera espera;
    tvPermissao->setUpdatesEnabled(false);
    m_preenchendo = true;
    m_arvore.construir(dm().Conexao());
    tvPermissao->clear();
    // m_itens gets one slot per node, so node index and item index are the same.
    m_itens.fill(nullptr, m_arvore.nos().size());
    for (int i = 0; i < m_arvore.nos().size(); ++i) {
        const No &no = m_arvore.no(i);
        auto *it = no.pai < 0 ? new QTreeWidgetItem(tvPermissao) : new QTreeWidgetItem(m_itens.at(no.pai));
        it->setText(0, no.texto);
        // The node index stored here is how itemAlterado finds the node of a changed item.
        it->setData(0, Qt::UserRole, i);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (no.temCaixa()) {
            flags |= Qt::ItemIsUserCheckable;
            it->setCheckState(0, Qt::Unchecked);
        }
        it->setFlags(flags);
        m_itens[i] = it;
    }
    m_preenchendo = false;
    tvPermissao->setUpdatesEnabled(true);
    setAlterado(false);
}

QTreeWidgetItem *TfPermissao::item(const QStringList &caminho) const
{
    const int i = m_arvore.encontrar(caminho);
    // An unknown path gives -1 and so no item.
    return i < 0 ? nullptr : m_itens.value(i);
}

QString TfPermissao::usuario() const
{
    return cbUsuario->currentText();
}

// Selects selecionar when present, else the first user, else nothing when the list is empty.
// m_preenchendo keeps usuarioEscolhido from loading on each index change the refill causes.
void TfPermissao::preencherUsuarios(const QString &selecionar)
{
    QStringList usuarios;
    {
        ui::CursorEspera espera;
        usuarios = m_permissoes.usuarios();
    }
    m_preenchendo = true;
    cbUsuario->clear();
    cbUsuario->addItems(usuarios);
    const int i = cbUsuario->findText(selecionar);
    cbUsuario->setCurrentIndex(i >= 0 ? i : (usuarios.isEmpty() ? -1 : 0));
    m_preenchendo = false;
}

void TfPermissao::mostrarMarcas()
{
    m_preenchendo = true;
    for (int i = 0; i < m_itens.size(); ++i) {
        if (m_arvore.no(i).temCaixa()) {
            m_itens.at(i)->setCheckState(0, m_arvore.no(i).marcado ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_preenchendo = false;
}

// m_usuario records whose rights the tree shows; usuarioEscolhido compares against it and aplicar
// writes to it. The tree is enabled only when a user is chosen and m_permissoes.carregar returns
// true.
void TfPermissao::carregar()
{
    m_usuario = usuario();
    bool habilitada = false;
    {
        ui::CursorEspera espera;
        habilitada = !m_usuario.isEmpty() && m_permissoes.carregar(m_arvore, m_usuario);
    }
    if (m_usuario.isEmpty()) {
        // With no user, the marks are cleared so none left over from the previous user are shown.
        m_arvore.limpar();
    }
    tvPermissao->setUpdatesEnabled(false);
    mostrarMarcas();
    tvPermissao->setEnabled(habilitada);
    if (!habilitada) {
        tvPermissao->collapseAll();
    } else {
        expandirRaizes();
    }
    tvPermissao->setUpdatesEnabled(true);
    setAlterado(false);
}

// The menus and the tables in sight, each opened further by the user.
void TfPermissao::expandirRaizes()
{
    for (int raiz : {m_arvore.raizMenu(), m_arvore.raizTabela()}) {
        tvPermissao->expandItem(m_itens.value(raiz));
    }
}

// Ignores refills and reselecting the shown user. The combo has already moved, so it is set back
// to m_usuario with signals blocked while pending changes are settled: Cancelar then leaves the
// old user shown with his marks, and Nao's reload or Sim's read-back, which read the combo, act on
// the old user before the new one is selected and loaded.
void TfPermissao::usuarioEscolhido()
{
    if (m_preenchendo || usuario() == m_usuario) {
        return;
    }
    const QString escolhido = usuario();
    // The pending changes belong to the user shown until now.
    {
        const QSignalBlocker bloqueio(cbUsuario);
        cbUsuario->setCurrentIndex(cbUsuario->findText(m_usuario));
    }
    if (!resolverPendentes()) {
        return;
    }
    {
        const QSignalBlocker bloqueio(cbUsuario);
        cbUsuario->setCurrentIndex(cbUsuario->findText(escolhido));
    }
    carregar();
}

bool TfPermissao::resolverPendentes()
{
    return resolver(perguntarAplicar());
}

// No pending change counts as Ok, which resolver passes through; with no prompt the answer is Nao,
// so pending changes are dropped.
int TfPermissao::perguntarAplicar()
{
    if (!m_alterado) {
        return Prompt::Ok;
    }
    Prompt *p = dm().prompt();
    return p ? p->mensagem(QStringLiteral("Aplicar"), QStringLiteral("Aplicar?"), Prompt::Icone::Pergunta,
                           Prompt::Sim | Prompt::Nao | Prompt::Cancelar)
             : Prompt::Nao;
}

// Cancelar stops the caller; Sim returns whether the save worked, so a refused save also stops it;
// Nao discards the changes by reloading; Ok goes on.
bool TfPermissao::resolver(int resposta)
{
    if (resposta == Prompt::Cancelar) {
        return false;
    }
    if (resposta == Prompt::Sim) {
        return aplicar();
    }
    if (resposta == Prompt::Nao) {
        aCancelarExecute();
    }
    return true;
}

// Asks ahead of closing and keeps the answer for podeFechar; Cancelar keeps nothing and refuses
// the close.
bool TfPermissao::perguntarFechar()
{
    const int resposta = perguntarAplicar();
    if (resposta == Prompt::Cancelar) {
        m_respostaAplicar.reset();
        return false;
    }
    m_respostaAplicar = resposta;
    return true;
}

void TfPermissao::esquecerRespostas()
{
    m_respostaAplicar.reset();
}

bool TfPermissao::podeFechar()
{
    // An answer given before (the main window asked every window first)
    // is not asked again.
    const std::optional<int> guardada = std::exchange(m_respostaAplicar, std::nullopt);
    bool fechar = false;
    executar([&] { fechar = resolver(guardada ? *guardada : perguntarAplicar()); });
    return fechar;
}

void TfPermissao::itemAlterado(QTreeWidgetItem *it)
{
    // Ignores changes made by code and null items.
    if (m_preenchendo || !it) {
        return;
    }
    const int i = it->data(0, Qt::UserRole).toInt();
    const No &no = m_arvore.no(i);
    if (!no.temCaixa()) {
        return;
    }
    const bool marcado = it->checkState(0) == Qt::Checked;
    // A change that already agrees with m_arvore is ignored, which also stops echoes from the loop
    // below.
    if (marcado == no.marcado) {
        return;
    }
    // marcar returns the indexes of every node whose mark changed, which are then copied to their
    // items with m_preenchendo raised so their itemChanged signals are ignored.
    const QVector<int> mudados = m_arvore.marcar(i, marcado);
    m_preenchendo = true;
    for (int m : mudados) {
        m_itens.at(m)->setCheckState(0, m_arvore.no(m).marcado ? Qt::Checked : Qt::Unchecked);
    }
    m_preenchendo = false;
    setAlterado(true);
}

void TfPermissao::setAlterado(bool alterado)
{
    m_alterado = alterado;
    aAplicar->setEnabled(alterado);
    aCancelar->setEnabled(alterado);
    atualizarAcoes();
}

// administrador holds when the session user passes EhSysdba; outro when a user is chosen and that
// user does not pass it. Inserting needs administrador, deleting needs both, the password change
// needs only a chosen user, and the rights menu and Clonar need outro.
void TfPermissao::atualizarAcoes()
{
    const bool administrador = permissao::EhSysdba(dm().sessao.Usuario);
    const bool escolhido = !usuario().isEmpty();
    const bool outro = escolhido && !permissao::EhSysdba(usuario());
    aUsuarioInserir->setEnabled(administrador);
    aUsuarioDeletar->setEnabled(administrador && outro);
    aUsuarioAlterarSenha->setEnabled(escolhido);
    mPermissao->setEnabled(outro);
    for (QAction *a : mPermissao->actions()) {
        a->setEnabled(outro);
    }
    aClonar->setEnabled(outro);
}

// An Erro is shown when there is a prompt and gives false, leaving the tree and m_alterado as they
// were so the user can try again. On success carregar reloads, which also clears m_alterado.
bool TfPermissao::aplicar()
{
    try {
        ui::CursorEspera espera;
        m_permissoes.aplicar(m_arvore, m_usuario);
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
        return false;
    }
    // What the server now holds, read back.
    carregar();
    return true;
}

void TfPermissao::aAplicarExecute()
{
    if (m_alterado) {
        aplicar();
    }
}

void TfPermissao::aCancelarExecute()
{
    carregar();
}

// The user gets permissao::Nenhuma() as rights, then stays selected and is reloaded.
void TfPermissao::aPermissaoInserirExecute()
{
    const QString u = usuario();
    if (!confirmar(dm().prompt(), QStringLiteral("Permissão"), u, QStringLiteral("Inserir permissão?"))) {
        return;
    }
    m_permissoes.inserirPermissao(u, permissao::Nenhuma());
    preencherUsuarios(u);
    carregar();
}

void TfPermissao::aPermissaoDeletarExecute()
{
    const QString u = usuario();
    if (!confirmar(dm().prompt(), QStringLiteral("Permissão"), u, QStringLiteral("Deletar permissão?"))) {
        return;
    }
    {
        ui::CursorEspera espera;
        m_permissoes.removerDireitos(u);
    }
    preencherUsuarios(u);
    carregar();
}

// A disabled tree means no user is loaded. Otherwise the set is marked in m_arvore, shown, and
// saved at once.
void TfPermissao::aPacoteExecute(const QStringList &pacote)
{
    if (!tvPermissao->isEnabled()) {
        return;
    }
    m_arvore.aplicarPacote(pacote);
    mostrarMarcas();
    setAlterado(true);
    aplicar();
}

// The insert runs in the dialog's trabalho callback; once the dialog is accepted, the new user is
// selected and loaded.
void TfPermissao::aUsuarioInserirExecute()
{
    if (!resolverPendentes()) {
        return;
    }
    TfUsuario d(dm(), QStringLiteral("Inserir Usuário"), this);
    d.setTrabalho([this](const QString &u, const QString &senha) {
        ui::CursorEspera espera;
        m_permissoes.inserirUsuario(u, senha, permissao::Nenhuma());
    });
    if (!mostrarUsuario(d)) {
        return;
    }
    preencherUsuarios(d.usuario());
    carregar();
}

void TfPermissao::aUsuarioAlterarSenhaExecute()
{
    TfUsuario d(dm(), QStringLiteral("Alterar Senha Usuário"), this);
    d.fixarUsuario(usuario());
    d.setTrabalho([this](const QString &u, const QString &senha) {
        ui::CursorEspera espera;
        m_permissoes.alterarSenha(u, senha);
    });
    mostrarUsuario(d);
}

void TfPermissao::aUsuarioDeletarExecute()
{
    const QString u = usuario();
    if (!confirmar(dm().prompt(), QStringLiteral("Deletar"), u, QStringLiteral("Deletar usuário?"))) {
        return;
    }
    {
        ui::CursorEspera espera;
        m_permissoes.deletarUsuario(u);
    }
    // The deleted user's pending marks are dropped before the list is refilled with its first user
    // selected.
    setAlterado(false);
    preencherUsuarios(QString());
    carregar();
}

void TfPermissao::aUsuarioSincronizarExecute()
{
    if (!resolverPendentes()) {
        return;
    }
    QStringList faltam;
    {
        ui::CursorEspera espera;
        faltam = m_permissoes.semUsuarioNoServidor();
    }
    if (faltam.isEmpty()) {
        dm().prompt()->informacao(QStringLiteral("Sincronizar"),
                                  QStringLiteral("Todos os usuários da permissão já existem no servidor."));
    }
    // Each user gets the password the administrator gives him now.
    for (const QString &u : std::as_const(faltam)) {
        TfUsuario d(dm(), QStringLiteral("Sincronizar Usuário"), this);
        d.fixarUsuario(u);
        d.setTrabalho([this](const QString &nome, const QString &senha) {
            ui::CursorEspera espera;
            m_permissoes.criarNoServidor(nome, senha);
        });
        // Cancelling one dialog stops the loop; users already created stay created.
        if (!mostrarUsuario(d)) {
            break;
        }
    }
    preencherUsuarios(QString());
    carregar();
}

// Copies the marked node indexes and permite of the user shown, because carregar for the new user
// overwrites m_arvore. After the new user is made with that permite and loaded, the marks are
// replayed and saved.
void TfPermissao::aClonarExecute()
{
    if (!tvPermissao->isEnabled()) {
        return;
    }
    if (!resolverPendentes()) {
        return;
    }
    QVector<int> marcados;
    for (int i = 0; i < m_arvore.nos().size(); ++i) {
        if (m_arvore.no(i).marcado) {
            marcados.append(i);
        }
    }
    const QString permite = m_arvore.permite();
    TfUsuario d(dm(), QStringLiteral("Inserir Usuário"), this);
    d.setTrabalho([this, &permite](const QString &u, const QString &senha) {
        ui::CursorEspera espera;
        m_permissoes.inserirUsuario(u, senha, permite);
    });
    if (!mostrarUsuario(d)) {
        return;
    }
    preencherUsuarios(d.usuario());
    carregar();
    for (int i : std::as_const(marcados)) {
        // The indexes returned by marcar are not needed, since mostrarMarcas below redraws every
        // box.
        m_arvore.marcar(i, true);
    }
    m_arvore.setPermite(permite);
    mostrarMarcas();
    setAlterado(true);
    aplicar();
}
