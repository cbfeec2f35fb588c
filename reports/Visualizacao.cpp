/*
 * Qt side of report output: one report printer kept for the whole program, printing through the
 * print dialog, the SaidaQt implementation installed as the program's Saida, the preview dialog
 * and the set-up dialog. SaidaQt::mostrar routes a finished run: with configurar the set-up dialog
 * picks preview, printer or file, a file is written with GravarRelatorio and the printer goes
 * through Imprimir; otherwise the preview opens. The preview paints into a PDF-format QPrinter of
 * its own, and its print and save actions reuse Imprimir and GravarRelatorio, showing an Erro
 * through the Prompt. The set-up dialog keeps its last choice in a static Escolha for the next
 * run.
 */
#include "reports/Visualizacao.h"

#include "data/Configuracao.h"

#include "base/Erro.h"
#include "data/Rotinas.h"
#include "base/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rel {

QPrinter &ImpressoraRelatorio()
{
    // A single static printer, so the printer and paper chosen in the print dialog stay for the
    // next print and for papel().
    static QPrinter impressora(QPrinter::HighResolution);
    return impressora;
}

QString PastaDosArquivos(const QString &pasta)
{
    return PastaInicialArquivos(pasta);
}

std::function<QStringList()> &ListarImpressoras()
{
    // A reference to a replaceable function: by default the installed printers' names, and
    // assigning to it changes what Imprimir and papel() see.
    static std::function<QStringList()> listar = [] { return QPrinterInfo::availablePrinterNames(); };
    return listar;
}

bool Imprimir(const Documento &documento, QWidget *pai)
{
    // With no printer listed Imprimir raises Erro with the SemImpressora text before any dialog
    // opens.
    if (ListarImpressoras()().isEmpty()) {
        throw Erro(SemImpressora.toString());
    }
    QPrinter &impressora = ImpressoraRelatorio();
    impressora.setDocName(documento.titulo);
    QPrintDialog dialogo(&impressora, pai);
    // The page range the dialog offers runs from 1 to the document's page count.
    dialogo.setMinMax(1, static_cast<int>(documento.paginas.size()));
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A cancelled dialog returns false and prints nothing.
    if (dialogo.exec() != QDialog::Accepted) {
        return false;
    }
    impressora.setFullPage(true); // the pages are drawn from the paper's corner
    // Only an explicit page range passes its first and last page; any other choice passes 0 and 0,
    // which PintarDocumento reads as every page.
    const bool intervalo = impressora.printRange() == QPrinter::PageRange;
    PintarDocumento(documento, impressora, intervalo ? impressora.fromPage() : 0, intervalo ? impressora.toPage() : 0);
    return true;
}

void SaidaQt::instalar()
{
    // A static instance lasts until the program ends, so the pointer handed to setSaida stays
    // valid.
    static SaidaQt saidaQt;
    setSaida(&saidaQt);
}

Papel SaidaQt::papel() const
{
    // Without a printer the default paper applies: A4 with no edges.
    if (ListarImpressoras()().isEmpty()) {
        return {};
    }
    // The copy of the layout is switched to millimetres so the minimum margins below come in
    // millimetres too.
    QPageLayout layout = ImpressoraRelatorio().pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QRectF folha = layout.fullRect(QPageLayout::Millimeter);
    Papel p;
    p.largura = folha.width();
    p.altura = folha.height();
    p.bordaSuperior = layout.minimumMargins().top();
    p.bordaInferior = layout.minimumMargins().bottom();
    return p;
}

bool SaidaQt::fonteDaImpressora(const QString &) const
{
    return false;
}

void SaidaQt::mostrar(const Documento &documento, bool configurar, Prompt *prompt)
{
    // Dialogs are parented to the active window, which may be null.
    QWidget *pai = QApplication::activeWindow();
    auto destino = TfConfigurarRelatorio::Destino::Visualizar;
    if (configurar) {
        TfConfigurarRelatorio configuracao(documento.titulo, pai, documento.pasta);
        if (configuracao.exec() != QDialog::Accepted) {
            return;
        }
        destino = configuracao.destino();
        // A file destination is written straight away; the preview does not open.
        if (destino == TfConfigurarRelatorio::Destino::Arquivo) {
            GravarRelatorio(documento, configuracao.formato(), configuracao.arquivo());
            return;
        }
    }
    if (destino == TfConfigurarRelatorio::Destino::Impressora) {
        // Imprimir's result, false on a cancelled dialog, is not used here.
        Imprimir(documento, pai);
        return;
    }
    TfVisualizacao visualizacao(documento, prompt, pai);
    visualizacao.exec();
}

void SaidaQt::gravarPdf(const Documento &documento, QIODevice &destino) const
{
    GravarPdf(documento, destino);
}

} // namespace rel

// ---- Preview -----------------------------------------------------------------

std::function<QString(QWidget *, const QString &, rel::Formato &)> &TfVisualizacao::escolherArquivo()
{
    // Default save chooser: one filter per file type, the first one preselected; the chosen filter
    // maps back to its type by position, and a filter not found (index -1) falls back to the first
    // type. A cancelled dialog returns an empty name.
    static std::function<QString(QWidget *, const QString &, rel::Formato &)> escolher =
        [](QWidget *pai, const QString &proposta, rel::Formato &formato) {
            QStringList filtros;
            for (const rel::TipoArquivo &t : rel::TiposArquivo()) {
                filtros << t.filtro();
            }
            QString filtro = filtros.first();
            const QString arquivo = QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar"), proposta,
                                                                 filtros.join(QStringLiteral(";;")), &filtro);
            formato = rel::TiposArquivo().at(std::max<qsizetype>(0, filtros.indexOf(filtro))).formato;
            return arquivo;
        };
    return escolher;
}

TfVisualizacao::TfVisualizacao(const rel::Documento &documento, Prompt *prompt, QWidget *parent)
    : QDialog(parent)
    , m_documento(documento)
    , m_prompt(prompt)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("fVisualizacao"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // The preview draws on a PDF printer of its own: it needs no installed
    // printer, and printing goes to the report printer.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setFullPage(true);
    // The preview page is the document's own paper with no margins, the same layout
    // PintarDocumento sets.
    m_printer->setPageLayout(QPageLayout(QPageSize(QSizeF(documento.largura, documento.altura), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    pvRelatorio = new QPrintPreviewWidget(m_printer.get(), this);
    pvRelatorio->setObjectName(QStringLiteral("pvRelatorio"));
    // The preview repaints by calling PintarDocumento on its printer each time it is updated.
    connect(pvRelatorio, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *p) { rel::PintarDocumento(m_documento, *p); });
    // Zooming and resizing keep the view's top-left corner where it is
    // (not its middle): the page opens, and stays, from its top while the
    // window settles at its maximised size.
    if (auto *vista = pvRelatorio->findChild<QGraphicsView *>()) {
        vista->setTransformationAnchor(QGraphicsView::NoAnchor);
    }

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is added both to the tool bar and to the dialog, so its shortcut works anywhere
    // in the dialog; the action is returned so it can be enabled or disabled later.
    const auto acao = [this, barra](const char *nome, const char *texto, QKeySequence tecla, auto trabalho) {
        auto *a = new QAction(QString::fromUtf8(texto), this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(tecla);
        connect(a, &QAction::triggered, this, trabalho);
        barra->addAction(a);
        addAction(a);
        return a;
    };
    aImprimir = acao("aImprimir", "&Imprimir...", QKeySequence::Print, [this] { aImprimirExecute(); });
    aSalvar = acao("aSalvar", "&Salvar...", QKeySequence::Save, [this] { aSalvarExecute(); });
    barra->addSeparator();
    aLarguraPagina = acao("aLarguraPagina", "&Largura da Página", QKeySequence(Qt::CTRL | Qt::Key_W),
                          [this] { pvRelatorio->fitToWidth(); });
    aPaginaInteira = acao("aPaginaInteira", "Página I&nteira", QKeySequence(), [this] { pvRelatorio->fitInView(); });
    aAumentar = acao("aAumentar", "&Aumentar", QKeySequence::ZoomIn, [this] { pvRelatorio->zoomIn(); });
    aDiminuir = acao("aDiminuir", "&Diminuir", QKeySequence::ZoomOut, [this] { pvRelatorio->zoomOut(); });
    barra->addSeparator();
    aPrimeira = acao("aPrimeira", "Primeira", QKeySequence(Qt::CTRL | Qt::Key_Home),
                     [this] { pvRelatorio->setCurrentPage(1); });
    aAnterior = acao("aAnterior", "Anterior", QKeySequence(Qt::Key_PageUp),
                     [this] { pvRelatorio->setCurrentPage(pvRelatorio->currentPage() - 1); });
    lPagina = new QLabel(this);
    lPagina->setObjectName(QStringLiteral("lPagina"));
    lPagina->setContentsMargins(6, 0, 6, 0);
    barra->addWidget(lPagina);
    aProxima = acao("aProxima", "Próxima", QKeySequence(Qt::Key_PageDown),
                    [this] { pvRelatorio->setCurrentPage(pvRelatorio->currentPage() + 1); });
    aUltima = acao("aUltima", "Última", QKeySequence(Qt::CTRL | Qt::Key_End),
                   [this] { pvRelatorio->setCurrentPage(pvRelatorio->pageCount()); });
    barra->addSeparator();
    aFechar = acao("aFechar", "&Fechar", QKeySequence(), [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra);
    layout->addWidget(pvRelatorio, 1);
    // Every change of the preview refreshes the page label and the navigation actions.
    connect(pvRelatorio, &QPrintPreviewWidget::previewChanged, this, [this] { atualizar(); });

    // Normal size 640 by 480; shown maximised, the page filling the width.
    resize(640, 480);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Fitting to the width before the first update makes the first rendering already fill the
    // width.
    pvRelatorio->fitToWidth();
    pvRelatorio->updatePreview();
    atualizar();
}

TfVisualizacao::~TfVisualizacao() = default;

void TfVisualizacao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page's width, from its top.
    pvRelatorio->fitToWidth();
    // The maximised size arrives only once the dialog is shown, so the fit is done again here and
    // the view is scrolled back to the top of the page.
    if (auto *vista = pvRelatorio->findChild<QGraphicsView *>()) {
        vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->minimum());
    }
}

void TfVisualizacao::atualizar()
{
    // Example: on page 1 of 3, First and Previous are disabled while Next and Last stay enabled;
    // with one page all four are disabled.
    const int atual = pvRelatorio->currentPage();
    const int total = pvRelatorio->pageCount();
    lPagina->setText(QStringLiteral("Página %1 de %2").arg(atual).arg(total));
    aPrimeira->setEnabled(atual > 1);
    aAnterior->setEnabled(atual > 1);
    aProxima->setEnabled(atual < total);
    aUltima->setEnabled(atual < total);
}

void TfVisualizacao::aImprimirExecute()
{
    try {
        rel::Imprimir(m_documento, this);
    } catch (const Erro &e) {
        // Without a prompt the error is not shown.
        if (m_prompt) {
            m_prompt->erro(e.message());
        }
    }
}

void TfVisualizacao::aSalvarExecute()
{
    rel::Formato formato = rel::Formato::Pdf;
    // The proposed name is the report's title with .pdf in the report's folder; formato starts as
    // PDF and the chooser sets it to the chosen type.
    const QString proposta = QDir(rel::PastaDosArquivos(m_documento.pasta))
                                 .filePath(m_documento.titulo + QStringLiteral(".pdf"));
    const QString arquivo = escolherArquivo()(this, proposta, formato);
    if (arquivo.isEmpty()) {
        return;
    }
    try {
        rel::GravarRelatorio(m_documento, formato, arquivo);
    } catch (const Erro &e) {
        if (m_prompt) {
            m_prompt->erro(e.message());
        }
    }
}

// ---- Set-up dialog -------------------------------------------------------------

namespace {

// The last choice, for the next run.
struct Escolha {
    // The destination, the index into TiposArquivo of the chosen type, and the last file name,
    // which is kept only when the destination was a file.
    TfConfigurarRelatorio::Destino destino = TfConfigurarRelatorio::Destino::Visualizar;
    int formato = 0;
    QString arquivo;
};

Escolha &ultimaEscolha()
{
    static Escolha escolha;
    return escolha;
}

} // namespace

TfConfigurarRelatorio::TfConfigurarRelatorio(const QString &titulo, QWidget *parent, const QString &pasta) : QDialog(parent)
{
    setObjectName(QStringLiteral("fConfigurarRelatorio"));
    setWindowTitle(QStringLiteral("Configurar"));

    auto *gbDestino = new QGroupBox(QStringLiteral("Destino"), this);
    rbVisualizar = new QRadioButton(QStringLiteral("&Visualizar"), gbDestino);
    rbImpressora = new QRadioButton(QStringLiteral("&Impressora"), gbDestino);
    rbArquivo = new QRadioButton(QStringLiteral("&Arquivo"), gbDestino);
    rbVisualizar->setObjectName(QStringLiteral("rbVisualizar"));
    rbImpressora->setObjectName(QStringLiteral("rbImpressora"));
    rbArquivo->setObjectName(QStringLiteral("rbArquivo"));
    cbFormato = new QComboBox(gbDestino);
    cbFormato->setObjectName(QStringLiteral("cbFormato"));
    for (const rel::TipoArquivo &t : rel::TiposArquivo()) {
        cbFormato->addItem(t.descricao);
    }
    eArquivo = new QLineEdit(gbDestino);
    eArquivo->setObjectName(QStringLiteral("eArquivo"));
    sbtArquivo = new QToolButton(gbDestino);
    sbtArquivo->setObjectName(QStringLiteral("sbtArquivo"));
    sbtArquivo->setText(QStringLiteral("..."));

    auto *linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(eArquivo, 1);
    linhaArquivo->addWidget(sbtArquivo);
    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("&Formato"), cbFormato);
    formulario->addRow(QStringLiteral("&Nome"), linhaArquivo);
    auto *destino = new QVBoxLayout(gbDestino);
    destino->addWidget(rbVisualizar);
    destino->addWidget(rbImpressora);
    destino->addWidget(rbArquivo);
    destino->addLayout(formulario);

    auto *botoes = new QDialogButtonBox(this);
    bOK = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbDestino);
    layout->addWidget(botoes);

    const Escolha &e = ultimaEscolha();
    rbVisualizar->setChecked(e.destino == Destino::Visualizar);
    rbImpressora->setChecked(e.destino == Destino::Impressora);
    rbArquivo->setChecked(e.destino == Destino::Arquivo);
    // The last choice is restored; with no file name remembered yet, the name is built from the
    // folder, the title and the remembered type's extension.
    cbFormato->setCurrentIndex(e.formato);
    eArquivo->setText(
        e.arquivo.isEmpty()
            ? QDir(rel::PastaDosArquivos(pasta)).filePath(titulo + u'.' + rel::TiposArquivo().at(e.formato).extensao)
            : e.arquivo);

    for (QRadioButton *rb : {rbVisualizar, rbImpressora, rbArquivo}) {
        connect(rb, &QRadioButton::toggled, this, [this] { atualizar(); });
    }
    connect(eArquivo, &QLineEdit::textChanged, this, [this] { atualizar(); });
    // A new type puts its extension on the name.
    connect(cbFormato, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QFileInfo f(eArquivo->text());
        // An empty name stays empty, and index -1, which means no type is selected, changes
        // nothing.
        if (i >= 0 && !eArquivo->text().isEmpty()) {
            eArquivo->setText(QDir(f.path()).filePath(f.completeBaseName() + u'.' + rel::TiposArquivo().at(i).extensao));
        }
    });
    // Browsing starts from the current name, filtered to the current type, and a cancelled dialog
    // keeps the name.
    connect(sbtArquivo, &QToolButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Arquivo"), eArquivo->text(),
                                                             rel::TiposArquivo().at(cbFormato->currentIndex()).filtro());
        if (!arquivo.isEmpty()) {
            eArquivo->setText(arquivo);
        }
    });
    atualizar();
}

void TfConfigurarRelatorio::atualizar()
{
    const bool arquivo = rbArquivo->isChecked();
    cbFormato->setEnabled(arquivo);
    eArquivo->setEnabled(arquivo);
    sbtArquivo->setEnabled(arquivo);
    // OK needs a name that is not blank only when the file destination is checked.
    bOK->setEnabled(!arquivo || !eArquivo->text().trimmed().isEmpty());
}

void TfConfigurarRelatorio::accept()
{
    Escolha &e = ultimaEscolha();
    e.destino = destino();
    e.formato = cbFormato->currentIndex();
    // The file name is remembered only for a file destination, so a preview run keeps the name
    // remembered earlier.
    if (rbArquivo->isChecked()) {
        e.arquivo = arquivo();
    }
    QDialog::accept();
}

TfConfigurarRelatorio::Destino TfConfigurarRelatorio::destino() const
{
    // Preview is the result whenever neither the printer nor the file button is checked.
    return rbImpressora->isChecked() ? Destino::Impressora : rbArquivo->isChecked() ? Destino::Arquivo : Destino::Visualizar;
}

rel::Formato TfConfigurarRelatorio::formato() const
{
    // An index of -1 is clamped to the first file type.
    return rel::TiposArquivo().at(std::max(0, cbFormato->currentIndex())).formato;
}

QString TfConfigurarRelatorio::arquivo() const
{
    return eArquivo->text().trimmed();
}
