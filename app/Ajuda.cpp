#include "app/Ajuda.h"

#include "data/Funcoes.h"
#include "data/Ini.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QToolButton *botao(QWidget *pai, QLayout *layout, const char *nome, const QString &texto, const QKeySequence &tecla)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setShortcut(tecla);
    b->setToolTip(texto + QStringLiteral(" (") + tecla.toString(QKeySequence::NativeText) + u')');
    layout->addWidget(b);
    return b;
}

} // namespace

TfAjuda::TfAjuda(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAjuda"));
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Ajuda Velto"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *barra = new QHBoxLayout;
    m_voltar = botao(this, barra, "bVoltar", QStringLiteral("◀ Voltar"), QKeySequence(Qt::ALT | Qt::Key_Left));
    m_avancar = botao(this, barra, "bAvancar", QStringLiteral("Avançar ▶"), QKeySequence(Qt::ALT | Qt::Key_Right));
    QToolButton *indice = botao(this, barra, "bIndice", QStringLiteral("Índice"), QKeySequence(Qt::ALT | Qt::Key_Home));
    barra->addStretch();
    layout->addLayout(barra);
    m_navegador = new QTextBrowser(this);
    m_navegador->setObjectName(QStringLiteral("tbAjuda"));
    m_navegador->setSearchPaths({QStringLiteral(":/ajuda")});
    // Links to other sites open in the browser, when there is one.
    m_navegador->setOpenExternalLinks(true);
    layout->addWidget(m_navegador);
    connect(m_voltar, &QToolButton::clicked, m_navegador, &QTextBrowser::backward);
    connect(m_avancar, &QToolButton::clicked, m_navegador, &QTextBrowser::forward);
    connect(indice, &QToolButton::clicked, this, [this] { m_navegador->setSource(pagina(1)); });
    connect(m_navegador, &QTextBrowser::backwardAvailable, m_voltar, &QToolButton::setEnabled);
    connect(m_navegador, &QTextBrowser::forwardAvailable, m_avancar, &QToolButton::setEnabled);
    m_voltar->setEnabled(false);
    m_avancar->setEnabled(false);
    resize(640, 560);
}

QUrl TfAjuda::pagina(int contexto)
{
    const QString nome = funcoes::paginaAjuda(contexto);
    // The pages installed on disk (beside the program or in its data folder)
    // when there are, else the copy built into the program.
    const QString pasta = pastas::ajuda();
    if (!pasta.isEmpty()) {
        const QString arquivo = QDir(pasta).filePath(nome);
        return QUrl::fromLocalFile(QFile::exists(arquivo) ? arquivo : QDir(pasta).filePath(QStringLiteral("index.html")));
    }
    if (QFile::exists(QStringLiteral(":/ajuda/") + nome)) {
        return QUrl(QStringLiteral("qrc:/ajuda/") + nome);
    }
    return QUrl(QStringLiteral("qrc:/ajuda/index.html"));
}

TfAjuda *TfAjuda::mostrar(int contexto)
{
    static QPointer<TfAjuda> janela;
    // Asked from a modal window (the log-in, a report dialog), the help is
    // that window's own, or the modal window would keep it out of reach.
    QWidget *modal = QApplication::activeModalWidget();
    if (janela && janela->parentWidget() != modal) {
        janela->setParent(modal, Qt::Window);
    }
    if (!janela) {
        janela = new TfAjuda(modal);
        if (const QScreen *tela = QApplication::primaryScreen()) {
            // Beside the windows, on the right of the screen.
            const QRect area = tela->availableGeometry();
            janela->resize(std::min(640, area.width() / 2), std::min(area.height() - 48, 700));
            janela->move(area.right() - janela->width() - 8, area.top() + 24);
        }
    }
    janela->m_navegador->setSource(pagina(contexto));
    janela->showNormal();
    janela->raise();
    janela->activateWindow();
    return janela;
}
