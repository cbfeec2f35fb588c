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
        if (!m_dm.Dicas) {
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

void registrarJanelas(TfPrincipal &principal)
{
    const auto modeless = [&principal](const char *acao, auto criar) {
        principal.registrarJanela(QString::fromLatin1(acao), criar, false);
    };
    modeless("aAssunto", [](TfPrincipal &p) -> TfBase * { return new TfAssunto(p.dm(), &p); });
    modeless("aAutor", [](TfPrincipal &p) -> TfBase * { return new TfAutor(p.dm(), &p); });
    modeless("aEditora", [](TfPrincipal &p) -> TfBase * { return new TfEditora(p.dm(), &p); });
    modeless("aGrupo", [](TfPrincipal &p) -> TfBase * { return new TfGrupo(p.dm(), &p); });
    modeless("aHistorico", [](TfPrincipal &p) -> TfBase * { return new TfHistorico(p.dm(), &p); });
    modeless("aCliente", [](TfPrincipal &p) -> TfBase * { return new TfCliente(p.dm(), &p); });
    modeless("aVendedor", [](TfPrincipal &p) -> TfBase * { return new TfVendedor(p.dm(), &p); });
    modeless("aFornecedor", [](TfPrincipal &p) -> TfBase * { return new TfFornecedor(p.dm(), &p); });
    // The catalogue pickers of products and editions open the supplier window.
    TfProduto::fabricaFornecedor() = [](TdmA &dm) -> TfCadastro * { return new TfFornecedor(dm); };
    TfEdicao::fabricaFornecedor() = [](TdmA &dm) -> TfCadastro * { return new TfFornecedor(dm); };
    TfItens::fabricaFornecedor() = [](TdmA &dm) -> TfCadastro * { return new TfFornecedor(dm); };
    // The note and return-call pickers of the editions window.
    TfEdicao::fabricaNota() = [](TdmA &dm) -> TfCadastro * { return new TfNota(dm); };
    TfEdicao::fabricaCE() = [](TdmA &dm) -> TfCadastro * { return new TfCE(dm); };
    modeless("aEncomenda", [](TfPrincipal &p) -> TfBase * { return new TfEncomenda(p.dm(), &p); });
    modeless("aEdicao", [](TfPrincipal &p) -> TfBase * { return new TfEdicao(p.dm(), &p); });
    modeless("aNota", [](TfPrincipal &p) -> TfBase * { return new TfNota(p.dm(), &p); });
    modeless("aCE", [](TfPrincipal &p) -> TfBase * { return new TfCE(p.dm(), &p); });
    // The report dialogs, modal.
    principal.registrarJanela(QStringLiteral("aRelatorioCE"),
                              [](TfPrincipal &p) -> TfBase * { return new TfRelatorioCE(p.dm(), &p); }, true);
    principal.registrarJanela(QStringLiteral("aRelatorioExtratoCliente"),
                              [](TfPrincipal &p) -> TfBase * { return new TfRelatorioExtratoCliente(p.dm(), &p); },
                              true);
    principal.registrarJanela(QStringLiteral("aRelatorioTotalMovimento"),
                              [](TfPrincipal &p) -> TfBase * { return new TfRelatorioTotalMovimento(p.dm(), &p); },
                              true);
    // Users and permissions, one window at a time.
    modeless("aPermissao", [](TfPrincipal &p) -> TfBase * { return new TfPermissao(p.dm(), &p); });
    principal.registrarJanela(QStringLiteral("aConfigurarSistema"),
                              [](TfPrincipal &p) -> TfBase * { return new TfConfigurarSistema(p.dm(), &p); }, true);
    // The database maintenance, modal.
    principal.registrarJanela(QStringLiteral("aBancoDados"),
                              [](TfPrincipal &p) -> TfBase * { return new TfBancoDados(p.dm(), &p); }, true);
    // The edition statement: the editions window, modal, to pick the edition,
    // then its own statement of the edition picked.
    principal.registrarAcao(QStringLiteral("aRelatorioExtratoEdicao"), [](TfPrincipal &p) {
        TfEdicao janela(p.dm());
        janela.mostrarModal(janela);
        const RecordSet &rs = *p.dm().cdsEdicao;
        if (!rs.active() || rs.isEmpty() || rs.fieldByName(QStringLiteral("CODIGO")).asInteger() == 0) {
            throw Erro(QStringLiteral("Não selecionou edição"));
        }
        janela.aRelatorioExtratoEdicaoExecute();
    });
    // "Relatório..." of the import preview: the listing of the rows read.
    InstalarRelatorioImportacao(principal.dm());
    modeless("aCEItem", [](TfPrincipal &p) -> TfBase * { return new TfCEItem(p.dm(), &p); });
    modeless("aNotaItem", [](TfPrincipal &p) -> TfBase * { return new TfNotaItem(p.dm(), &p); });
    modeless("aProduto", [](TfPrincipal &p) -> TfBase * { return new TfProduto(p.dm(), &p); });
    modeless("aMovimento", [](TfPrincipal &p) -> TfBase * { return new TfMovimento(p.dm(), &p); });
    modeless("aPesquisa", [](TfPrincipal &p) -> TfBase * { return new TfPesquisa(p.dm(), &p); });
    modeless("aGenerico", [](TfPrincipal &p) -> TfBase * { return new TfGenerico(p.dm(), &p); });
    // The counter (F2 from every window), its customer picker and its receipts.
    TfVenda::fabricaCliente() = [](TdmA &dm) -> TfCadastro * { return new TfCliente(dm); };
    InstalarRecibos();
    modeless("aVenda", [](TfPrincipal &p) -> TfBase * { return new TfVenda(p.dm(), &p); });
}

void InstalarRecibos()
{
    // "Recibo Bobina" on the roll printer, "Recibo" on pages (preview,
    // printer, file), both from the sale as the window has it.
    TfVenda::reciboEmFolha() = true;
    TfVenda::imprimirRecibo() = [](TfVenda &janela, bool bobina) {
        if (bobina) {
            ImprimirReciboBobina(janela.dm(), janela.venda(), TfPrincipal::impressoraBobina());
            return;
        }
        TdmR dmR(janela.dm());
        PrepararRecibo(dmR, janela.venda(), MensagensImpressao(janela.dm()));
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
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velto"), QIcon(QStringLiteral(":/icones/internet-news-reader.png"))));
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
        if (!dm.DataModuleCreate(login, prompt, ini)) {
            return 0; // log-in cancelled: no other window
        }
    } catch (const Erro &e) {
        prompt.erro(e.message());
        return 1;
    }
    FiltroDicas dicas(dm);
    app.installEventFilter(&dicas);

    // The main window also installs the permission and help hooks of every window.
    TfPrincipal principal(dm);
    registrarJanelas(principal);
    // Closing the main window ends the program.
    QObject::connect(&principal, &QDialog::finished, &app, &QApplication::quit);
    principal.show();
    return app.exec();
}
