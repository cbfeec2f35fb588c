/*
 * Builds the main window's menu bar and tool bar from the funcoes::principal table, one QAction
 * per row, with top-level rows becoming menus. Each triggered action runs what was registered
 * under its name in m_registros: a window factory through registrarJanela or a work function
 * through registrarAcao. Plain actions stay disabled until something is registered, and top menus
 * and the tool bar until the first show. Three checkable report actions mirror preferences kept
 * both in dm() and in QSettings. The constructor also fills the static TfBase hooks for
 * permissions, help and program-wide actions, and podeFechar asks every open window before closing
 * any.
 */
#include "app/Principal.h"

#include "app/Ajuda.h"
#include "app/ConfigurarPermissao.h"
#include "data/Funcoes.h"
#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "data/Rotinas.h"
#include "base/Prompt.h"
#include "base/Ui.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// Each call opens a fresh QSettings object over the same organization and application store, so
// values written by one call are read by the next.
QSettings preferencias()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}

using Linha = funcoes::Entrada;

// Separators: before these actions in their menu.
const char *const kSeparadoresMenu[] = {"aSair", "aRelatorioConfigurarImpressao"};

// The tool bar; an empty name is a separator.
const char *const kBarra[] = {
    "aNota",
    "aNotaItem",
    "",
    "aCE",
    "aCEItem",
    "",
    "aVenda",
    "aCliente",
    "aVendedor",
    "aFornecedor",
    "aProduto",
    "aEdicao",
    "aAutor",
    "aPesquisa",
    "aAssunto",
    "aEditora",
    "aGrupo",
    "aHistorico",
    "aMovimento",
    "aEncomenda",
    "aGenerico",
    "",
    "aRelatorioExtratoCliente",
    "aRelatorioExtratoEdicao",
    "aRelatorioTotalMovimento",
    "aRelatorioCE",
};

// The three check items and the settings they keep.
const char *const kMarcaveis[][2] = {
    {"aRelatorioConfigurarImpressao", "ConfigurarImpressao"},
    {"aRelatorioLinhaSeparadora", "LinhaSeparadora"},
    {"aRelatorioRetornarJanelaAnterior", "RetornarJanelaAnterior"},
};

bool menuDeTopo(const Linha &l)
{
    return l.menu == nullptr;
}

// Drops every trailing dot, so a menu text "Fonte..." gives the tooltip "Fonte".
QString semReticencias(QString texto)
{
    while (texto.endsWith(u'.')) {
        texto.chop(1);
    }
    return texto;
}

} // namespace

void AbrirAjuda(int contexto)
{
    TfAjuda::mostrar(contexto);
}

TfPrincipal::TfPrincipal(TdmA &dm, QWidget *parent) : TfBase(dm, QStringLiteral("fPrincipal"), parent)
{
    // These static hooks are filled here, so every window built after the main window gets the
    // permission and help behaviour.
    TfBase::configurarPermissao() = [](TfBase &janela) { ConfigurarPermissao(janela.dm(), janela); };
    TfBase::abrirAjuda() = [](int contexto) { AbrirAjuda(contexto); };
    // The keys of the action table are the program's: they work from every
    // window, except Alt+F4, which closes the window it is pressed in.
    TfBase::acoesDoPrograma() = [this] {
        QList<QAction *> lista;
        for (QAction *a : std::as_const(m_acoes)) {
            if (a->objectName() != QLatin1String("aSair")) {
                lista.append(a);
            }
        }
        return lista;
    };

    setWindowFlags(Qt::Window);
    // Empty parts are joined too, which leaves a wider gap in the title rather than dropping the
    // part.
    QStringList titulo{QStringLiteral("Velto"), dm.config.NomeBanca, dm.sessao.Servidor, dm.sessao.BancoDados,
                       dm.sessao.Usuario};
    setWindowTitle(titulo.join(QStringLiteral("  ")));
    setWindowIcon(QIcon(QStringLiteral(":/icones/internet-news-reader.png")));

    // criarMenus looks every action up in m_acoes, so it must run after criarAcoes has filled it.
    criarAcoes();
    criarMenus();

    // The work of the window itself.
    registrarAcao(QStringLiteral("aConfigurarImpressaoBobina"),
                  [](TfPrincipal &p) { p.aConfigurarImpressaoBobinaExecute(); });
    registrarAcao(QStringLiteral("aFonte"), [](TfPrincipal &p) { p.aFonteExecute(); });
    registrarAcao(QStringLiteral("aSair"), [](TfPrincipal &p) { p.close(); });
    registrarAcao(QStringLiteral("aAjudaVelto"), [](TfPrincipal &p) { p.aAjudaVeltoExecute(); });
    registrarAcao(QStringLiteral("aSite"), [](TfPrincipal &p) { p.aSiteExecute(); });
    registrarAcao(QStringLiteral("aSobre"), [](TfPrincipal &p) { p.aSobreExecute(); });

    // On Cancel the dialog's return value is discarded and false tells aFonteExecute to change
    // nothing.
    escolherFonte = [](QFont &fonte, QWidget *pai) {
        bool ok = false;
        const QFont escolhida = QFontDialog::getFont(&ok, fonte, pai, QStringLiteral("Fonte"));
        if (ok) {
            fonte = escolhida;
        }
        return ok;
    };

    // lerPreferencias sets the check marks through m_acoes, so it needs the actions already built.
    lerPreferencias();
    // The frame at the top left corner, title bar included: placed before
    // the window exists, the position counts the frame the window manager adds.
    m_centralizar = false;
    move(0, 0);
    // Wide enough for every tool-bar button.
    resize(std::max(569, tbPrincipal->sizeHint().width() + 8), 85);
}

TfPrincipal::~TfPrincipal()
{
    // Cleared first because the hook captures this, and windows closing below may still call it.
    TfBase::acoesDoPrograma() = nullptr;
    // The open windows go first: they still reach the main window while closing.
    for (auto it = m_registros.begin(); it != m_registros.end(); ++it) {
        // A window already closed and freed leaves a null QPointer, and deleting null does
        // nothing.
        delete it->instancia.data();
    }
}

void TfPrincipal::criarAcoes()
{
    // One action per table row, in table order; criarMenus later walks the same table to place
    // them.
    for (const Linha &l : funcoes::principal()) {
        const QString nome = QString::fromLatin1(l.acao);
        QAction *a = nullptr;
        if (menuDeTopo(l)) {
            auto *menu = new QMenu(QString::fromUtf8(l.texto), this);
            // The menu's name swaps the leading character for "mn", so "aCliente" would give
            // "mnCliente".
            menu->setObjectName(QStringLiteral("mn") + nome.mid(1));
            // For a top row the menu's own action goes into m_acoes; criarMenus gets the QMenu
            // back through menu().
            a = menu->menuAction();
            a->setEnabled(false); // until shown
        } else {
            a = new QAction(QString::fromUtf8(l.texto), this);
            // Added to the window itself, so its shortcut works while this window has focus.
            addAction(a);
            if (l.teclas.toCombined() != 0) {
                a->setShortcut(QKeySequence(l.teclas));
            }
            if (l.icone) {
                a->setIcon(QIcon(QStringLiteral(":/icones/%1.png").arg(QLatin1String(l.icone))));
            }
            a->setCheckable(l.marcavel);
            if (l.marcavel) {
                // Checkable rows only store and write their setting; they never look up a
                // registration.
                connect(a, &QAction::triggered, this, [this, nome](bool marcada) { alternar(nome, marcada, true); });
            } else {
                connect(a, &QAction::triggered, this, [this, nome, a] {
                    // A trigger that reaches an action while it is disabled does nothing.
                    if (!a->isEnabled()) {
                        return;
                    }
                    // QHash::value returns a copy, and a default empty Registro for an unknown
                    // name, so neither branch runs then.
                    const Registro r = m_registros.value(nome);
                    try {
                        // When both a factory and a work function are registered, the factory
                        // wins.
                        if (r.criar) {
                            abrirJanela(nome);
                        } else if (r.trabalho) {
                            r.trabalho(*this);
                        }
                    } catch (const ErroSilencioso &) {
                    } catch (const Erro &e) {
                        if (dm().prompt()) {
                            dm().prompt()->erro(e.message());
                        }
                    }
                });
            }
        }
        a->setObjectName(nome);
        a->setProperty("tag", l.chave);
        // An explicit hint wins; otherwise the row's text without trailing dots serves as tooltip
        // and status text.
        const QString dica = l.dica ? QString::fromUtf8(l.dica) : semReticencias(QString::fromUtf8(l.texto));
        a->setToolTip(dica);
        a->setStatusTip(dica);
        m_acoes.insert(nome, a);
        // Top menus are disabled earlier until shown and checkable rows stay enabled; every other
        // action waits for registrarJanela or registrarAcao.
        if (!menuDeTopo(l) && !l.marcavel) {
            a->setEnabled(false); // until something is registered for it
        }
    }
}

void TfPrincipal::criarMenus()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mmPrincipal = new QMenuBar(this);
    mmPrincipal->setObjectName(QStringLiteral("mmPrincipal"));
    layout->setMenuBar(mmPrincipal);
    tbPrincipal = new QToolBar(this);
    tbPrincipal->setObjectName(QStringLiteral("tbPrincipal"));
    tbPrincipal->setIconSize(QSize(22, 22));
    tbPrincipal->setEnabled(false); // until shown
    layout->addWidget(tbPrincipal);
    layout->addStretch();

    // Top rows go to the menu bar; every other row goes into its parent's menu, found by the name
    // in l.menu, with a separator first when the row is listed in kSeparadoresMenu.
    for (const Linha &l : funcoes::principal()) {
        QAction *a = m_acoes.value(QString::fromLatin1(l.acao));
        if (menuDeTopo(l)) {
            mmPrincipal->addAction(a);
            continue;
        }
        QMenu *menu = m_acoes.value(QString::fromLatin1(l.menu))->menu();
        for (const char *antes : kSeparadoresMenu) {
            if (qstrcmp(antes, l.acao) == 0) {
                menu->addSeparator();
            }
        }
        menu->addAction(a);
    }
    // An empty name in kBarra becomes a tool-bar separator; any other name is looked up in
    // m_acoes.
    for (const char *nome : kBarra) {
        if (*nome == '\0') {
            tbPrincipal->addSeparator();
        } else {
            tbPrincipal->addAction(m_acoes.value(QString::fromLatin1(nome)));
        }
    }
}

// Font defaults are Arial at size 9; the three check settings reset to false, then each stored
// value is applied without writing it back.
void TfPrincipal::lerPreferencias()
{
    QSettings s = preferencias();
    dm().preferencias.FonteNome = s.value(QStringLiteral("Fonte/Nome"), QStringLiteral("Arial")).toString();
    dm().preferencias.FonteTamanho = s.value(QStringLiteral("Fonte/Tamanho"), 9).toInt();
    dm().preferencias.ConfigurarImpressao = false;
    dm().preferencias.LinhaSeparadora = false;
    dm().preferencias.RetornarJanelaAnterior = false;
    for (const auto &m : kMarcaveis) {
        const QString chave = QString::fromLatin1(m[1]);
        const bool valor = s.value(chave, false).toBool();
        alternar(QString::fromLatin1(m[0]), valor, false);
        // setChecked emits toggled, not triggered, so alternar does not run again and nothing is
        // written.
        m_acoes.value(QString::fromLatin1(m[0]))->setChecked(valor);
    }
}

// Any name other than the first two falls through to RetornarJanelaAnterior.
void TfPrincipal::alternar(const QString &nome, bool valor, bool gravar)
{
    QString chave;
    if (nome == QLatin1String("aRelatorioConfigurarImpressao")) {
        dm().preferencias.ConfigurarImpressao = valor;
        chave = QStringLiteral("ConfigurarImpressao");
    } else if (nome == QLatin1String("aRelatorioLinhaSeparadora")) {
        dm().preferencias.LinhaSeparadora = valor;
        chave = QStringLiteral("LinhaSeparadora");
    } else {
        dm().preferencias.RetornarJanelaAnterior = valor;
        chave = QStringLiteral("RetornarJanelaAnterior");
    }
    if (gravar) {
        // Stored as 1 or 0 at the top level of the settings; lerPreferencias reads it back with
        // toBool.
        preferencias().setValue(chave, valor ? 1 : 0);
    }
}

void TfPrincipal::registrarJanela(const QString &acao, Fabrica criar, bool modal)
{
    // operator[] creates the entry when missing; registering again replaces the factory and the
    // modal flag but keeps any work function.
    Registro &r = m_registros[acao];
    r.criar = std::move(criar);
    r.modal = modal;
    // A name with no action in the table is still stored; it just enables nothing.
    if (QAction *a = m_acoes.value(acao)) {
        a->setEnabled(true);
    }
}

void TfPrincipal::registrarAcao(const QString &acao, Trabalho trabalho)
{
    m_registros[acao].trabalho = std::move(trabalho);
    if (QAction *a = m_acoes.value(acao)) {
        a->setEnabled(true);
    }
}

TfBase *TfPrincipal::abrirJanela(const QString &acao)
{
    auto it = m_registros.find(acao);
    // Returns null when nothing is registered or only a work function is.
    if (it == m_registros.end() || !it->criar) {
        return nullptr;
    }
    if (it->modal) {
        // The modal window is owned by unique_ptr and freed when exec returns, so delete-on-close
        // is turned off to stop a second deletion.
        std::unique_ptr<TfBase> w(it->criar(*this));
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->exec();
        }
        return nullptr;
    }
    // The QPointer goes null once the window is freed, so a closed window is created again here.
    if (!it->instancia) {
        TfBase *w = it->criar(*this);
        if (!w) {
            return nullptr;
        }
        // A window the factory gave another parent becomes a separate top-level child of this one,
        // so the destructor can free it.
        if (w->parentWidget() != this) {
            w->setParent(this, w->windowFlags() | Qt::Window);
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Closed, it frees itself and the next use creates it again.
        connect(w, &QDialog::finished, this, [this, acao, w] {
            auto r = m_registros.find(acao);
            if (r != m_registros.end() && r->instancia == w) {
                r->instancia = nullptr;
            }
            w->deleteLater();
        });
        it->instancia = w;
    }
    TfBase *w = it->instancia;
    // Clearing the state restores a minimized or maximized window before it is shown and raised.
    w->setWindowState(Qt::WindowNoState);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

TfBase *TfPrincipal::janela(const QString &acao) const
{
    const auto it = m_registros.constFind(acao);
    // Null for an unknown name and for a window that was closed and freed.
    return it == m_registros.constEnd() ? nullptr : it->instancia.data();
}

QAction *TfPrincipal::acao(const QString &nome) const
{
    return m_acoes.value(nome);
}

QString TfPrincipal::enderecoSite()
{
    return preferencias().value(QStringLiteral("Site"), QStringLiteral("https://www.velto.com.br/")).toString();
}

QString TfPrincipal::rotuloBobina()
{
    // Destinations this computer takes (see ResolverDestinoBobina); the first
    // line also gives the dialog the width its title needs.
    return QStringList{
        QStringLiteral("Onde imprimir o recibo da impressora bobina. Exemplos:"),
        QStringLiteral("USB001   (impressora USB, /dev/usb/lp0)"),
        QStringLiteral("LPT1   (porta paralela, /dev/lp0)"),
        QStringLiteral("COM1   (porta serial, /dev/ttyS0)"),
        QStringLiteral("/dev/usb/lp1   (o dispositivo da impressora)"),
        QStringLiteral("Bobina   (nome de uma impressora do CUPS)"),
        QStringLiteral("\\\\Micro1\\Epson   (impressora compartilhada, pela fila Epson do CUPS)"),
        QStringLiteral("/home/usuario/bobina.txt   (um arquivo)"),
        QString(),
        QStringLiteral("Impressora Bobina: "),
    }
        .join(u'\n');
}

void TfPrincipal::aFonteExecute()
{
    // With no chooser installed or on Cancel, neither dm() nor the settings change.
    QFont fonte(dm().preferencias.FonteNome, dm().preferencias.FonteTamanho);
    if (!escolherFonte || !escolherFonte(fonte, this)) {
        return;
    }
    dm().preferencias.FonteNome = fonte.family();
    dm().preferencias.FonteTamanho = fonte.pointSize();
    QSettings s = preferencias();
    s.setValue(QStringLiteral("Fonte/Nome"), dm().preferencias.FonteNome);
    s.setValue(QStringLiteral("Fonte/Tamanho"), dm().preferencias.FonteTamanho);
}

QString TfPrincipal::impressoraBobina()
{
    return ImpressoraBobina();
}

void TfPrincipal::aConfigurarImpressaoBobinaExecute()
{
    QString valor = impressoraBobina();
    // The prompt opens with the current destination; without a prompt or on Cancel nothing is
    // saved.
    if (!dm().prompt() || !dm().prompt()->entrada(QStringLiteral("Configurar Impressão Bobina"), rotuloBobina(), valor)) {
        return;
    }
    SalvarImpressoraBobina(valor);
}

void TfPrincipal::aSobreExecute()
{
    const QString texto = QStringLiteral("Versão Velto: %1\nVersão Banco Dados: %2")
                              .arg(VersaoArquivo(QCoreApplication::applicationFilePath()))
                              .arg(dm().sessao.VersaoBancoDados);
    if (dm().prompt()) {
        dm().prompt()->mensagem(QStringLiteral("Sobre Velto"), texto, Prompt::Icone::Informacao, Prompt::Ok);
    }
}

void TfPrincipal::aSiteExecute()
{
    ui::openUrl(QUrl(enderecoSite()));
}

void TfPrincipal::aAjudaVeltoExecute()
{
    // Context 1 opens the help index.
    AbrirAjuda(1);
}

void TfPrincipal::showEvent(QShowEvent *event)
{
    // Only on the first show are the top menus and the tool bar enabled; later shows just refresh
    // the check marks below.
    if (!m_mostrada) {
        m_mostrada = true;
        for (const Linha &l : funcoes::principal()) {
            if (menuDeTopo(l)) {
                m_acoes.value(QString::fromLatin1(l.acao))->setEnabled(true);
            }
        }
        tbPrincipal->setEnabled(true);
    }
    // Remembered marks and the user's permissions.
    TfBase::showEvent(event);
    // The check items follow the settings, not the remembered marks.
    m_acoes.value(QStringLiteral("aRelatorioConfigurarImpressao"))->setChecked(dm().preferencias.ConfigurarImpressao);
    m_acoes.value(QStringLiteral("aRelatorioLinhaSeparadora"))->setChecked(dm().preferencias.LinhaSeparadora);
    m_acoes.value(QStringLiteral("aRelatorioRetornarJanelaAnterior"))->setChecked(dm().preferencias.RetornarJanelaAnterior);
}

void TfPrincipal::changeEvent(QEvent *event)
{
    // When another window is active, the shortcut is removed, so Alt+F4 there reaches that window
    // instead of closing the program.
    if (event->type() == QEvent::ActivationChange) {
        // Alt+F4 in another window closes only that window.
        m_acoes.value(QStringLiteral("aSair"))
            ->setShortcut(isActiveWindow() ? QKeySequence(Qt::ALT | Qt::Key_F4) : QKeySequence());
    }
    TfBase::changeEvent(event);
}

bool TfPrincipal::podeFechar()
{
    // Every open window asks its questions before any closes: a Cancelar in
    // the last one keeps the program and every window as they were. Then
    // each closes on the answers given, asking nothing again; one whose
    // save the server refuses keeps the program running.
    QList<QPointer<TfBase>> abertas;
    // Only windows still alive and visible are asked; QPointer keeps track of the ones freed
    // during closing.
    for (auto it = m_registros.begin(); it != m_registros.end(); ++it) {
        if (it->instancia && it->instancia->isVisible()) {
            abertas << it->instancia;
        }
    }
    for (qsizetype i = 0; i < abertas.size(); ++i) {
        // If any window answers Cancelar, the earlier ones forget their answers and nothing
        // closes; with three windows and a Cancelar in the second, the first forgets and false is
        // returned.
        if (!abertas[i]->perguntarFechar()) {
            for (qsizetype j = 0; j < i; ++j) {
                if (abertas[j]) {
                    abertas[j]->esquecerRespostas();
                }
            }
            return false;
        }
    }
    // Once one close is refused, the remaining windows forget their answers and stay open, and the
    // program keeps running.
    bool fechou = true;
    for (const QPointer<TfBase> &janela : std::as_const(abertas)) {
        if (!fechou) {
            if (janela) {
                janela->esquecerRespostas();
            }
        } else if (janela && janela->isVisible() && !janela->close()) {
            fechou = false;
        }
    }
    return fechou;
}

void TfPrincipal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Esc does not close the program
        return;
    }
    // Every key but Esc goes on to TfBase.
    TfBase::keyPressEvent(event);
}
