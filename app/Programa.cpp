#include "app/Programa.h"

#include "admin/Permissao.h"
#include "app/Aplicacao.h"
#include "app/Login.h"
#include "app/Principal.h"
#include "app/PrimeiroUso.h"
#include "admin/ConfigurarSistema.h"
#include "admin/BancoDados.h"
#include "forms/CE.h"
#include "forms/Catalogos.h"
#include "forms/Edicao.h"
#include "forms/Generico.h"
#include "forms/Movimento.h"
#include "forms/Encomenda.h"
#include "forms/Nota.h"
#include "forms/CEItem.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Recibo.h"
#include "forms/Relatorio.h"
#include "forms/RelatorioCE.h"
#include "forms/RelatorioExtratoCliente.h"
#include "forms/RelatorioTotalMovimento.h"
#include "forms/NotaItem.h"
#include "forms/Pesquisas.h"
#include "forms/Pessoas.h"
#include "forms/Produto.h"
#include "forms/Venda.h"
#include "data/Funcoes.h"
#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Ini.h"
#include "base/Ui.h"
#include "dataset/RecordSet.h"
#include "widgets/CaixaMensagem.h"
#include "widgets/JanelaProgresso.h"
#include "reports/Visualizacao.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QDesktopServices>
#include <QDir>
#include <QHelpEvent>
#include <QIcon>
#include <QLocale>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QToolTip>

namespace {

// Hints appear after 600 ms.
class Estilo : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return 600;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Hints stay for 100 s, and only while the configuration has them on.
class FiltroDicas : public QObject
{
public:
    explicit FiltroDicas(const TdmA &dm) : m_dm(dm) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip) {
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget) {
            return false;
        }
        if (!m_dm.config.Dicas) {
            return true;
        }
        const auto *help = static_cast<QHelpEvent *>(event);
        if (widget->toolTip().isEmpty()) {
            return false;
        }
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), 100000);
        return true;
    }

private:
    const TdmA &m_dm;
};

} // namespace

TfBase *TJanelasDoPrograma::criar(const QString &nome, TdmA &dm, QWidget *pai)
{
    using Criar = TfBase *(*)(TdmA &, QWidget *);
    static const QHash<QString, Criar> janelas = {
        {QStringLiteral("fAssunto"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfAssunto(d, p); }},
        {QStringLiteral("fAutor"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfAutor(d, p); }},
        {QStringLiteral("fEditora"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfEditora(d, p); }},
        {QStringLiteral("fGrupo"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfGrupo(d, p); }},
        {QStringLiteral("fHistorico"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfHistorico(d, p); }},
        {QStringLiteral("fCliente"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfCliente(d, p); }},
        {QStringLiteral("fVendedor"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfVendedor(d, p); }},
        {QStringLiteral("fFornecedor"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfFornecedor(d, p); }},
        {QStringLiteral("fProduto"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfProduto(d, p); }},
        {QStringLiteral("fEdicao"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfEdicao(d, p); }},
        {QStringLiteral("fPesquisa"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfPesquisa(d, p); }},
        {QStringLiteral("fGenerico"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfGenerico(d, p); }},
        {QStringLiteral("fMovimento"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfMovimento(d, p); }},
        {QStringLiteral("fEncomenda"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfEncomenda(d, p); }},
        {QStringLiteral("fNota"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfNota(d, p); }},
        {QStringLiteral("fNotaItem"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfNotaItem(d, p); }},
        {QStringLiteral("fCE"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfCE(d, p); }},
        {QStringLiteral("fCEItem"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfCEItem(d, p); }},
        {QStringLiteral("fVenda"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfVenda(d, p); }},
        {QStringLiteral("fRelatorioCE"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfRelatorioCE(d, p); }},
        {QStringLiteral("fRelatorioExtratoCliente"),
         [](TdmA &d, QWidget *p) -> TfBase * { return new TfRelatorioExtratoCliente(d, p); }},
        {QStringLiteral("fRelatorioTotalMovimento"),
         [](TdmA &d, QWidget *p) -> TfBase * { return new TfRelatorioTotalMovimento(d, p); }},
        {QStringLiteral("fPermissao"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfPermissao(d, p); }},
        {QStringLiteral("fConfigurarSistema"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfConfigurarSistema(d, p); }},
        {QStringLiteral("fBancoDados"), [](TdmA &d, QWidget *p) -> TfBase * { return new TfBancoDados(d, p); }},
    };
    const Criar criar = janelas.value(nome);
    return criar ? criar(dm, pai) : nullptr;
}

TJanelasDoPrograma &janelasDoPrograma()
{
    static TJanelasDoPrograma fabrica;
    return fabrica;
}

void registrarJanelas(TfPrincipal &principal)
{
    // Pickers and editors of one window open the others through the factory.
    instalarFabricaJanelas(&janelasDoPrograma());
    // Each main-window entry opens its window: the report dialogs, the
    // configuration and the maintenance modal, the others modeless, one
    // instance each.
    static const QSet<QString> modais = {QStringLiteral("fRelatorioCE"), QStringLiteral("fRelatorioExtratoCliente"),
                                         QStringLiteral("fRelatorioTotalMovimento"), QStringLiteral("fConfigurarSistema"),
                                         QStringLiteral("fBancoDados")};
    for (const funcoes::Entrada &e : funcoes::principal()) {
        if (!e.janela) {
            continue;
        }
        const QString nome = QString::fromLatin1(e.janela);
        principal.registrarJanela(
            QString::fromLatin1(e.acao), [nome](TfPrincipal &p) { return janelasDoPrograma().criar(nome, p.dm(), &p); },
            modais.contains(nome));
    }
    // The edition statement: the editions window, modal, to pick the edition,
    // then its own statement of the edition picked.
    principal.registrarAcao(QStringLiteral("aRelatorioExtratoEdicao"), [](TfPrincipal &p) {
        TfEdicao janela(p.dm());
        const TRegistrosDeVolta volta(janela.registros());
        janela.mostrarModal(janela);
        if (volta.desistiu()) {
            return; // closed with Esc: no report
        }
        const RecordSet &rs = *p.dm().cdsEdicao;
        if (!rs.active() || rs.isEmpty() || rs.fieldByName(QStringLiteral("CODIGO")).asInteger() == 0) {
            throw Erro(QStringLiteral("Não selecionou edição"));
        }
        janela.aRelatorioExtratoEdicaoExecute();
    });
    // "Relatório..." of the import preview: the listing of the rows read.
    InstalarRelatorioImportacao(principal.dm());
    // The counter's receipts.
    InstalarRecibos();
}

void InstalarRecibos()
{
    // "Recibo Bobina" on the roll printer, "Recibo" on pages (preview,
    // printer, file), both from the sale as the window has it.
    TfVenda::reciboEmFolha() = true;
    TfVenda::imprimirRecibo() = [](TfVenda &janela, const Venda &venda, bool bobina) {
        if (bobina) {
            ImprimirReciboBobina(janela.dm(), venda, TfPrincipal::impressoraBobina());
            return;
        }
        TdmR dmR(janela.dm());
        PrepararRecibo(dmR, venda, MensagensImpressao(janela.dm()));
        dmR.Executar();
    };
}

int ExecutarPrograma(QApplication &app)
{
    // The same formats on every workstation, whatever its regional settings.
    QLocale::setDefault(fmt::localidade());
    fmt::instalarTraducoesQt();
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));
    // The menu entry's name and icon (velto.desktop), the built-in copy when
    // the icon theme has none.
    QApplication::setDesktopFileName(QStringLiteral("velto"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velto"),
                                                 QIcon(QStringLiteral(":/icones/internet-news-reader.png"))));
    QApplication::setStyle(new Estilo);
    ui::setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    JanelaProgresso::instalar();
    rel::SaidaQt::instalar(); // reports: real fonts, preview, printer and PDF
    ui::setBusyHook([](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    });

    TdmA dm;
    CaixaMensagem prompt;
    auto *aplicacao = qobject_cast<Aplicacao *>(&app);
    if (aplicacao) {
        aplicacao->setPrompt(&prompt);
    }
    // The prompt goes before the application does.
    const auto semPrompt = qScopeGuard([aplicacao] {
        if (aplicacao) {
            aplicacao->setPrompt(nullptr);
        }
    });
    LoginDialogo login;
    try {
        // Velto.ini beside the program, the user's own, the computer's or the
        // installed one; without any, the first run asks where the data live.
        QString ini = pastas::encontrarIni();
        if (ini.isEmpty()) {
            TfPrimeiroUso primeiroUso(prompt, pastas::iniDoUsuario(), pastas::bancoLocal());
            if (primeiroUso.exec() != QDialog::Accepted) {
                return 0;
            }
            ini = primeiroUso.ini();
            login.senhaProposta = primeiroUso.senha();
        }
        if (!Entrar(dm, login, prompt, ini)) {
            return 0; // log-in cancelled: no other window
        }
    } catch (const Erro &e) {
        prompt.erro(e.message());
        if (e.message() == MensagemJaAberto()) {
            // Once the user has read why, the Velto that has the file comes forward.
            CanalDoBanco::pedirParaMostrar(login.digitados().bancoDados);
        }
        return 1;
    }
    FiltroDicas dicas(dm);
    app.installEventFilter(&dicas);

    // The main window also installs the permission and help hooks of every window.
    TfPrincipal principal(dm);
    registrarJanelas(principal);
    CanalDoBanco canal;
    if (dm.Conexao().params().isEmbedded()) {
        canal.escutar(dm.sessao.BancoDados, [&principal] {
            principal.setWindowState(principal.windowState() & ~Qt::WindowMinimized);
            principal.show();
            principal.raise();
            principal.activateWindow();
        });
    }
    // Closing the main window ends the program.
    QObject::connect(&principal, &QDialog::finished, &app, &QApplication::quit);
    principal.show();
    return app.exec();
}
