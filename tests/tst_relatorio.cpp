// The report frame as the report windows use it, on the demonstration
// listing of products: the page header and the columns where the reader
// finds them in the PDF (read back with pdftotext -bbox), every row once
// across the page breaks, the separator rules, the text, CSV and web-page
// copies, the preview and the set-up dialog on a computer without printer,
// the PDF copy and its e-mail to a local SMTP server, and the report dialog
// staying open or closing as "Retornar Janela Anterior" says.

#include "Janela.h"
#include "Pdf.h"
#include "ServidorSmtp.h"
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "dataset/RecordSet.h"
#include "db/Win1252.h"
#include "forms/Dialogo.h"
#include "reports/Arquivos.h"
#include "reports/Demonstracao.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QGraphicsView>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace testpdf;
using testdb::Vigia;

namespace {

constexpr double PtPorMm = 72 / 25.4;
// The right edge of the page: 210 mm minus the right margin.
constexpr double Direita = 200 * PtPorMm;
constexpr double Esquerda = 10 * PtPorMm;
constexpr double Tolerancia = 0.5; // points

const QString Relatorio = QStringLiteral("Relatório Demonstração");

bool perto(double a, double b)
{
    return std::abs(a - b) < Tolerancia;
}

// A report dialog as the report windows will be: the last product code to
// list, and OK running the demonstration listing.
class TfDemonstracao : public TfDialogo
{
public:
    explicit TfDemonstracao(TdmA &dm) : TfDialogo(dm, QStringLiteral("fDemonstracao"))
    {
        eAte = new QLineEdit(this);
        corpo()->addWidget(eAte);
    }
    QLineEdit *eAte;

protected:
    void aOKExecute() override
    {
        PassosRelatorio p = PassosDemonstracao();
        p.sql += QStringLiteral(" WHERE P.CODIGO <= :ATE");
        p.parametros = {{QStringLiteral("ATE"), eAte->text().toInt()}};
        ExecutarRelatorio(dm(), p);
    }
};

} // namespace

class TstRelatorio : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_pasta;

    void executar(const QString &sql) { m_dm.Conexao().execute(sql); }

    static PassosRelatorio demonstracao(int ate)
    {
        PassosRelatorio p = PassosDemonstracao();
        p.sql += QStringLiteral(" WHERE P.CODIGO <= :ATE");
        p.parametros = {{QStringLiteral("ATE"), ate}};
        return p;
    }

    // The demonstration listing of products 1 to `ate`, run as a report
    // window runs it, but only its pages.
    rel::Documento gerar(int ate)
    {
        const PassosRelatorio p = demonstracao(ate);
        AbrirRelatorio(m_dm, p.sql, p.parametros, p.ordem);
        TdmR r(m_dm);
        p.preparar(r);
        rel::Documento d = r.Gerar();
        m_dm.cdsRelatorio->close();
        return d;
    }

    QString pdf(const rel::Documento &d, const QString &nome)
    {
        const QString arquivo = m_pasta.filePath(nome);
        rel::GravarRelatorio(d, rel::Formato::Pdf, arquivo);
        return arquivo;
    }

    static QList<const rel::Operacao *> operacoes(const rel::Pagina &p, rel::Operacao::Tipo tipo)
    {
        QList<const rel::Operacao *> r;
        for (const rel::Operacao &op : p.operacoes) {
            if (op.tipo == tipo) {
                r << &op;
            }
        }
        return r;
    }

    // Horizontal rules drawn across the page of a PNG rendered at `dpi`.
    static int reguasNaImagem(const QString &png, int dpi)
    {
        const QImage img(png);
        const double px = dpi / 25.4;
        const int x0 = qRound(15 * px);
        const int x1 = qRound(195 * px);
        int reguas = 0;
        bool anterior = false;
        for (int y = 0; y < img.height(); ++y) {
            int escuros = 0;
            for (int x = x0; x < x1; ++x) {
                escuros += qGray(img.pixel(x, y)) < 170;
            }
            const bool regua = escuros > (x1 - x0) * 95 / 100;
            reguas += regua && !anterior;
            anterior = regua;
        }
        return reguas;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(criarBanco(QStringLiteral("tst_relatorio")));
        // The shop: a CPF as registration number, no second telephone.
        executar(QStringLiteral(
            "UPDATE CONFIGURAR SET ENDERECO = 'Rua das Flores', NUMERO = '123', CIDADE = 'São Paulo', UF = 'SP', "
            "CEP = '01310100', CNPJ = '12345678909', IE = '110042490114', SITE = 'www.bancasaojorge.com.br', "
            "EMAIL = 'banca@exemplo.com', FONE1 = '1133334444', FONE2 = NULL, FONE3 = '1155556666' WHERE ID = 1"));
        executar(QStringLiteral("INSERT INTO FORNECEDOR (NOME) VALUES ('Distribuidora Paulista & Cia')"));
        executar(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 180) DO BEGIN "
            "INSERT INTO PRODUTO (CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, PRECO) "
            "SELECT :I, 'Revista Ação Época ' || :I, MAX(ID), 1, 1, 1, 1, :I * 1.5 FROM FORNECEDOR; I = I + 1; END END"));
        m_dm.config.NomeBanca = QStringLiteral("Banca São Jorge");
        m_dm.preferencias.FonteNome = QStringLiteral("Arial");
        m_dm.preferencias.FonteTamanho = 9;
        m_dm.config.PastaDocumentos = m_pasta.filePath(QStringLiteral("Documentos")) + u'/';
        rel::SaidaQt::instalar();
        // A computer without printer (and no printer of the test machine's).
        rel::ListarImpressoras() = [] { return QStringList(); };
    }

    void cleanupTestCase() { rel::setSaida(nullptr); }

    void init()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        m_dm.preferencias.LinhaSeparadora = false;
        m_dm.preferencias.ConfigurarImpressao = false;
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }

    // Several pages: the header on every page where the reader finds it, the
    // columns aligned at their offsets, every product once across the page
    // breaks, nothing below the bottom margin; the same pages through a
    // printer device land on the same places.
    void paginasNoPdf()
    {
        const rel::Documento d = gerar(180);
        const QString arquivo = pdf(d, QStringLiteral("paginas.pdf"));
        const QList<PaginaPdf> paginas = lerPdf(arquivo);
        QVERIFY(d.paginas.size() >= 3); // rows per page follow the font's line height
        QCOMPARE(std::size_t(paginas.size()), d.paginas.size());
        const int ultima = static_cast<int>(paginas.size()) - 1;

        QList<int> codigos;
        int precos = 0;
        const QRegularExpression dinheiro(QStringLiteral("^[0-9.]+,[0-9][0-9]$"));
        for (int p = 0; p <= ultima; ++p) {
            const PaginaPdf &pg = paginas[p];
            // Line 1: the name at the left margin, the issue and page at the right edge.
            const PaginaPdf l1 = linha(pg, QStringLiteral("Banca"));
            QVERIFY(!l1.isEmpty());
            QVERIFY(perto(l1.first().x0, Esquerda));
            QCOMPARE(textos(l1).mid(0, 3), QStringList({"Banca", "São", "Jorge"}));
            QCOMPARE(textos(l1).mid(3, 2), QStringList({"Emissão", fmt::data(m_dm.sessao.Data)}));
            QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(l1.at(5).texto).hasMatch());
            QCOMPARE(textos(l1).mid(6), QStringList({"Página", QStringLiteral("%1").arg(p + 1, 3, 10, QLatin1Char('0'))}));
            QVERIFY2(perto(l1.last().x1, Direita), qPrintable(QString::number(l1.last().x1)));
            // Line 2: the address with the postal code's mask, the title at the right.
            const PaginaPdf l2 = linha(pg, QStringLiteral("Rua"));
            QCOMPARE(textos(l2),
                     QStringList({"Rua", "das", "Flores,", "123", "São", "Paulo", "SP", "01310-100", "Demonstração"}));
            QVERIFY(perto(l2.first().x0, Esquerda) && perto(l2.last().x1, Direita));
            // Line 3: an 11-digit registration number with the CPF mask, on every page.
            const PaginaPdf l3 = linha(pg, QStringLiteral("123.456.789-09"));
            QCOMPARE(textos(l3), QStringList({"123.456.789-09", "IE", "110042490114", "www.bancasaojorge.com.br"}));
            QVERIFY(perto(l3.first().x0, Esquerda) && perto(l3.last().x1, Direita));
            // Line 4: the empty second telephone leaves its place blank, the
            // third keeps its own at 64 mm from the margin.
            const PaginaPdf l4 = linha(pg, QStringLiteral("11"));
            QCOMPARE(textos(l4), QStringList({"11", "3333", "4444", "11", "5555", "6666", "banca@exemplo.com"}));
            QVERIFY(perto(l4.at(0).x0, Esquerda));
            QVERIFY(perto(l4.at(3).x0, Esquerda + 64 * PtPorMm));
            QVERIFY(perto(l4.last().x1, Direita));
            QVERIFY(std::none_of(l4.begin(), l4.end(),
                                 [](const Palavra &w) { return perto(w.x0, Esquerda + 32 * PtPorMm); }));
            // The column heads.
            QVERIFY(perto(achar(pg, QStringLiteral("Código"))->x1, Esquerda + 15 * PtPorMm));
            QVERIFY(perto(achar(pg, QStringLiteral("Preço"))->x1, Direita));

            for (const Palavra &w : pg) {
                // Codes end at 15 mm from the margin, prices at the right edge.
                if (w.texto.toInt() > 0 && perto(w.x1, Esquerda + 15 * PtPorMm)) {
                    codigos << w.texto.toInt();
                }
                if (dinheiro.match(w.texto).hasMatch()) {
                    ++precos;
                    QVERIFY2(perto(w.x1, Direita), qPrintable(w.texto));
                }
            }
        }
        std::sort(codigos.begin(), codigos.end());
        QList<int> todos(180);
        std::iota(todos.begin(), todos.end(), 1);
        QCOMPARE(codigos, todos);
        QCOMPARE(precos, 181); // and the total
        const PaginaPdf total = linha(paginas[ultima], QStringLiteral("Total"));
        QCOMPARE(textos(total), QStringList({"Total", "180", "24.435,00"}));

        // Pages are full before they break, and nothing goes below the
        // bottom margin (5 mm without a printer).
        const double base = 297 - 5;
        const double altura = rel::saida().medidor().alturaLinha({m_dm.preferencias.FonteNome, 9.0});
        for (int p = 0; p <= ultima; ++p) {
            double abaixo = 0;
            for (const rel::Operacao *op : operacoes(d.paginas[std::size_t(p)], rel::Operacao::Tipo::Texto)) {
                abaixo = std::max(abaixo, op->y);
            }
            QVERIFY(abaixo < base);
            if (p < ultima) {
                QVERIFY2(base - abaixo < 2 * altura, qPrintable(QString::number(base - abaixo)));
            }
        }

        // The same pages printed through a printer device (to a PDF file).
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(m_pasta.filePath(QStringLiteral("impressora.pdf")));
        impressora.setFullPage(true);
        rel::PintarDocumento(d, impressora);
        const QList<PaginaPdf> impressas = lerPdf(impressora.outputFileName());
        QCOMPARE(impressas.size(), paginas.size());
        for (int p = 0; p <= ultima; ++p) {
            QCOMPARE(impressas[p].size(), paginas[p].size());
            for (int i = 0; i < paginas[p].size(); ++i) {
                const Palavra &a = paginas[p][i];
                const Palavra &b = impressas[p][i];
                QVERIFY2(a.texto == b.texto && perto(a.x0, b.x0) && perto(a.y0, b.y0) && perto(a.x1, b.x1),
                         qPrintable(a.texto + u' ' + b.texto));
            }
        }
    }

    // "Linha Separadora": a rule after rows 2, 4, ... never after the last,
    // counted in the recorded pages and in the picture of the PDF page.
    void separadores_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::addColumn<bool>("ligada");
        QTest::addColumn<int>("separadores");
        QTest::newRow("one row") << 1 << true << 0;
        QTest::newRow("two rows: none after the last") << 2 << true << 0;
        QTest::newRow("three rows") << 3 << true << 1;
        QTest::newRow("five rows") << 5 << true << 2;
        QTest::newRow("five rows, option off") << 5 << false << 0;
    }
    void separadores()
    {
        QFETCH(int, linhas);
        QFETCH(bool, ligada);
        QFETCH(int, separadores);
        m_dm.preferencias.LinhaSeparadora = ligada;
        const rel::Documento d = gerar(linhas);
        QCOMPARE(d.paginas.size(), std::size_t(1));
        // Two rules close the header and the column heads, one the rows.
        const auto reguas = operacoes(d.paginas[0], rel::Operacao::Tipo::Linha);
        QCOMPARE(reguas.size(), 2 + separadores + 1);
        // Each separator lies between rows 2k and 2k + 1.
        QList<double> bases;
        for (const rel::Operacao *op : operacoes(d.paginas[0], rel::Operacao::Tipo::Texto)) {
            if (op->alinhamento == rel::Alinhamento::Direita && op->x == 25 && op->texto.toInt() > 0) {
                bases << op->y;
            }
        }
        QCOMPARE(bases.size(), linhas);
        for (int s = 0; s < separadores; ++s) {
            const rel::Operacao &r = *reguas[2 + s];
            QCOMPARE(r.x, 10.0);
            QCOMPARE(r.x2, 200.0);
            QVERIFY(r.y > bases[2 * s + 1] && r.y < bases[2 * s + 2]);
        }

        const QString arquivo = pdf(d, QStringLiteral("separadores.pdf"));
        const QString prefixo = m_pasta.filePath(QStringLiteral("separadores"));
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), arquivo, prefixo}),
                 0);
        QCOMPARE(reguasNaImagem(prefixo + QStringLiteral(".png"), 150), 2 + separadores + 1);
    }

    // The text, CSV and web-page copies of a run.
    void arquivos()
    {
        const rel::Documento d = gerar(5);
        const QStringList texto = fromWin1252(rel::Texto(d)).split(QStringLiteral("\r\n"));
        // Columns count from the paper's edge: the 10 mm margin is 4 columns.
        QVERIFY(texto.first().startsWith(QStringLiteral("    Banca São Jorge ")));
        QVERIFY(texto.first().endsWith(QStringLiteral("Página  001")));
        // Right-aligned columns end on one column: the issue line, the
        // e-mail, the price head and every price.
        const int fim = static_cast<int>(texto.first().size());
        int linhasProduto = 0;
        for (const QString &l : texto) {
            if (l.contains(QStringLiteral("Revista Ação Época"))) {
                ++linhasProduto;
                QCOMPARE(l.size(), fim);
                QVERIFY(l.endsWith(QStringLiteral(",50")) || l.endsWith(QStringLiteral(",00")));
                // Codes end at 25 mm from the paper's edge: column 10.
                QVERIFY(l.at(9).isDigit() && !l.at(10).isDigit());
            }
            if (l.contains(QStringLiteral("banca@exemplo.com")) || l.contains(QStringLiteral("Preço"))) {
                QCOMPARE(l.size(), fim);
            }
        }
        QCOMPARE(linhasProduto, 5);
        const rel::Documento varias = gerar(180);
        QCOMPARE(std::size_t(rel::Texto(varias).count('\f')), varias.paginas.size() - 1); // pages apart

        const QStringList csv = fromWin1252(rel::Csv(d)).split(QStringLiteral("\r\n"));
        QVERIFY(csv.contains(QStringLiteral("1;Revista Ação Época 1;Distribuidora Paulista & Cia;1,50")));
        QVERIFY(csv.contains(QStringLiteral("Total;5;22,50")));

        // A well-formed page per report page; texts in their places.
        QXmlStreamReader xml(rel::Html(d));
        int svgs = 0;
        bool precoNoLugar = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            svgs += xml.name() == u"svg";
            if (xml.name() == u"text") {
                const auto a = xml.attributes();
                const QString x = a.value(QLatin1String("x")).toString();
                const QString ancora = a.value(QLatin1String("text-anchor")).toString();
                if (xml.readElementText() == QLatin1String("1,50")) {
                    precoNoLugar = x == QLatin1String("200.00") && ancora == QLatin1String("end");
                }
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(svgs, 1);
        QVERIFY(precoNoLugar);
    }

    void textoCortado()
    {
        rel::Impressao r;
        r.SetFont(QStringLiteral("Arial"), 9);
        const QString nome = QStringLiteral("Almanaque das Histórias em Quadrinhos");
        const struct {
            double largura;
            QString esperado;
        } casos[] = {{0, QString()}, {1000, nome}};
        for (const auto &c : casos) {
            QCOMPARE(r.TruncateText(nome, c.largura), c.esperado);
        }
        // In between: the longest start that fits.
        const double meia = r.TextWidth(nome) / 2;
        const QString cortado = r.TruncateText(nome, meia);
        QVERIFY(r.TextWidth(cortado) <= meia);
        QVERIFY(r.TextWidth(nome.left(cortado.size() + 1)) > meia);
    }

    // The whole run of a report window: no printer stops neither the
    // preview (maximised, at the page's width) nor the pages; printing from
    // it says there is no printer and the preview stays.
    void visualizacaoSemImpressora()
    {
        int paginas = 0;
        bool maximizada = false;
        bool largura = false;
        QString rotulo;
        bool continuaAberta = false;
        bool doTopo = false;
        Vigia vigia([&](QWidget &w) {
            auto *v = qobject_cast<TfVisualizacao *>(&w);
            if (!v) {
                return;
            }
            paginas = v->pvRelatorio->pageCount();
            maximizada = v->isMaximized();
            largura = v->pvRelatorio->zoomMode() == QPrintPreviewWidget::FitToWidth;
            rotulo = v->lPagina->text();
            // The page shows from its top once the window settled.
            QTest::qWait(200);
            // (the first page lies at the scene's origin)
            const QGraphicsView *vista = v->pvRelatorio->findChild<QGraphicsView *>();
            const int topo = vista->mapFromScene(QPointF(0, 0)).y();
            doTopo = topo >= 0 && topo < vista->viewport()->height() / 8;
            v->aImprimir->trigger();
            continuaAberta = v->isVisible();
            v->reject();
        });
        ExecutarRelatorio(m_dm, demonstracao(180));
        QCOMPARE(std::size_t(paginas), gerar(180).paginas.size());
        QVERIFY(maximizada);
        QVERIFY(largura);
        QVERIFY(doTopo);
        QCOMPARE(rotulo, QStringLiteral("Página 1 de %1").arg(paginas));
        QVERIFY(continuaAberta);
        // Said plainly, with what works without a printer.
        QCOMPARE(m_respostas.vistas,
                 QStringList{QStringLiteral("Erro|Não há impressora instalada neste computador.\n\nO relatório pode ser "
                                            "visto na tela (Visualização) ou salvo em PDF (Salvar... na Visualização). "
                                            "Para imprimir no papel, instale uma impressora no sistema.")});
        QVERIFY(!m_dm.cdsRelatorio->active());
    }

    // A shop that filled in only its city and state: the header prints
    // them alone, with no separator of the missing parts, and no "IE"
    // label without a number.
    void cabecalhoSemEndereco()
    {
        const auto voltar = qScopeGuard([this] {
            executar(QStringLiteral("UPDATE CONFIGURAR SET ENDERECO = 'Rua das Flores', NUMERO = '123', "
                                    "CEP = '01310100', CNPJ = '12345678909', IE = '110042490114' WHERE ID = 1"));
        });
        executar(QStringLiteral("UPDATE CONFIGURAR SET ENDERECO = NULL, NUMERO = NULL, CEP = NULL, IE = NULL "
                                "WHERE ID = 1"));
        const QList<PaginaPdf> paginas = lerPdf(pdf(gerar(3), QStringLiteral("semendereco.pdf")));
        QCOMPARE(textos(linhaDaPalavra(paginas.first(), QStringLiteral("Paulo"))),
                 QStringList({"São", "Paulo", "SP", "Demonstração"}));
        QCOMPARE(textos(linha(paginas.first(), QStringLiteral("123.456.789-09"))),
                 QStringList({"123.456.789-09", "www.bancasaojorge.com.br"}));
    }

    // The dialogs that save a report open in the configured documents
    // folder; when that folder is not there, in the user's home.
    void pastaDosArquivos()
    {
        const QString configurada = m_dm.config.PastaDocumentos;
        const auto voltar = qScopeGuard([&] { m_dm.config.PastaDocumentos = configurada; });
        QVERIFY(QDir().mkpath(configurada));
        const auto pastaDe = [](const QString &arquivo) { return QFileInfo(arquivo).absoluteDir().absolutePath(); };
        const QString documentos = QDir(configurada).absolutePath();

        const rel::Documento d = gerar(3);
        TfConfigurarRelatorio configurar(d.titulo, nullptr, d.pasta);
        QCOMPARE(pastaDe(configurar.eArquivo->text()), documentos);

        QString proposta;
        auto &escolher = TfVisualizacao::escolherArquivo();
        const auto original = escolher;
        const auto devolver = qScopeGuard([&] { escolher = original; });
        escolher = [&proposta](QWidget *, const QString &p, rel::Formato &) {
            proposta = p;
            return QString();
        };
        TfVisualizacao v(d, nullptr);
        v.aSalvar->trigger();
        QCOMPARE(pastaDe(proposta), documentos);

        m_dm.config.PastaDocumentos = m_pasta.filePath(QStringLiteral("Apagada")) + u'/';
        const rel::Documento semPasta = gerar(3);
        TfConfigurarRelatorio emCasa(semPasta.titulo, nullptr, semPasta.pasta);
        QCOMPARE(pastaDe(emCasa.eArquivo->text()), QDir::home().absolutePath());
    }

    // "Configurar Impressão" on: the set-up dialog first. The printer fails
    // the run (closing the rows), a file is written, Cancel shows nothing.
    void configurarImpressao_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::newRow("printer") << "rbImpressora";
        QTest::newRow("text file") << "rbArquivo";
        QTest::newRow("cancelled") << "";
    }
    void configurarImpressao()
    {
        QFETCH(QString, destino);
        m_dm.preferencias.ConfigurarImpressao = true;
        const QString arquivo = m_pasta.filePath(QStringLiteral("configurado.txt"));
        QFile::remove(arquivo);
        int visualizacoes = 0;
        Vigia vigia([&](QWidget &w) {
            if (auto *c = qobject_cast<TfConfigurarRelatorio *>(&w)) {
                if (destino.isEmpty()) {
                    c->bCancelar->click();
                    return;
                }
                c->findChild<QRadioButton *>(destino)->setChecked(true);
                c->cbFormato->setCurrentIndex(2); // "Texto (*.txt)"
                c->eArquivo->setText(arquivo);
                c->bOK->click();
            } else if (auto *v = qobject_cast<TfVisualizacao *>(&w)) {
                ++visualizacoes;
                v->reject();
            }
        });
        QString erro;
        try {
            ExecutarRelatorio(m_dm, demonstracao(3));
        } catch (const Erro &e) {
            erro = e.message();
        }
        QVERIFY(!m_dm.cdsRelatorio->active());
        QCOMPARE(visualizacoes, 0);
        QCOMPARE(erro, destino == u"rbImpressora" ? rel::SemImpressora.toString() : QString());
        QCOMPARE(QFile::exists(arquivo), destino == u"rbArquivo");
        if (destino == u"rbArquivo") {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(fromWin1252(f.readAll()).trimmed().startsWith(QStringLiteral("Banca São Jorge")));
        }
    }

    // The PDF copy after the report was shown: the two questions, the file
    // that this run wrote (pages numbered from 001 again) replacing an older
    // one, the e-mail with it attached, and a folder that cannot be written:
    // an error, nothing sent, the older file as it was.
    void criarPdf_data()
    {
        QTest::addColumn<QList<int>>("respostas");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("pasta");     // 0 writable, 1 under a file, 2 read-only
        QTest::addColumn<bool>("rejeitar"); // the SMTP server refuses
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("recebidas");

        const QString perguntas = QStringLiteral("Email|Enviar email?");
        const QString arquivo = QStringLiteral("PDF|Criar arquivo?");
        const QString salvou = QStringLiteral("PDF|Salvou arquivo na pasta %1");
        const int ok = Prompt::Ok;
        const int cancelar = Prompt::Cancelar;
        QTest::newRow("cancel, cancel: nothing") << QList<int>{cancelar, cancelar} << "ana@exemplo.com" << 0 << false
                                                 << QStringList{perguntas, arquivo} << QString() << 0;
        QTest::newRow("file only") << QList<int>{cancelar, ok} << "ana@exemplo.com" << 0 << false
                                   << QStringList{perguntas, arquivo, salvou} << QString() << 0;
        QTest::newRow("e-mail") << QList<int>{ok} << "ana@exemplo.com" << 0 << false
                                << QStringList{perguntas, QStringLiteral("Email|Email enviado: 1\n\n"), salvou} << QString()
                                << 1;
        QTest::newRow("no address") << QList<int>{ok} << "" << 0 << false
                                    << QStringList{perguntas,
                                                   QStringLiteral("Email|Email enviado: 0\n\nErro: Email não cadastrado 7 "
                                                                  "Ana Lúcia\n"),
                                                   salvou}
                                    << QString() << 0;
        QTest::newRow("server refuses: the file stays")
            << QList<int>{ok} << "ana@exemplo.com" << 0 << true
            << QStringList{perguntas,
                           QStringLiteral("Email|Email enviado: 0\n\nErro: ") + Relatorio
                               + QStringLiteral(".pdf   ana@exemplo.com   *"),
                           salvou}
            << QString() << 0;
        QTest::newRow("folder cannot be made") << QList<int>{ok} << "ana@exemplo.com" << 1 << false << QStringList{perguntas}
                                               << "Não foi possível criar a pasta" << 0;
        QTest::newRow("read-only folder, older file") << QList<int>{ok} << "ana@exemplo.com" << 2 << false
                                                      << QStringList{perguntas} << "Não foi possível gravar o arquivo" << 0;
    }
    void criarPdf()
    {
        QFETCH(QList<int>, respostas);
        QFETCH(QString, email);
        QFETCH(int, pasta);
        QFETCH(bool, rejeitar);
        QFETCH(QStringList, esperadas);
        QFETCH(QString, erro);
        QFETCH(int, recebidas);

        testdb::OpcoesServidor opcoes;
        opcoes.rejeitar = rejeitar;
        testdb::ServidorSmtp smtp(opcoes);
        QVERIFY(smtp.porta() > 0);
        testdb::emailLocal(m_dm, smtp.porta());

        QTemporaryDir raiz;
        QString documentos = raiz.filePath(QStringLiteral("Documentos/Velto/"));
        const QString antigo = QStringLiteral("versão antiga");
        if (pasta == 1) {
            QFile bloqueio(raiz.filePath(QStringLiteral("Documentos")));
            QVERIFY(bloqueio.open(QIODevice::WriteOnly));
            documentos = raiz.filePath(QStringLiteral("Documentos/Velto/"));
        } else {
            QVERIFY(QDir().mkpath(documentos));
            QFile f(documentos + Relatorio + QStringLiteral(".pdf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(antigo.toUtf8());
        }
        const auto liberar = qScopeGuard([&] {
            if (pasta == 2) {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), documentos});
                QFile::setPermissions(documentos, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        });
        if (pasta == 2) {
            // Read-only for this user; root writes anywhere unless the folder is immutable.
            QFile::setPermissions(documentos, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            const auto gravavel = [&] {
                QFile teste(documentos + QStringLiteral("teste"));
                const bool pode = teste.open(QIODevice::WriteOnly);
                teste.remove();
                return pode;
            };
            if (gravavel()) {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), documentos});
            }
            if (gravavel()) {
                QSKIP("No way to make a folder read-only for this user here");
            }
        }
        m_dm.config.PastaDocumentos = documentos;
        for (QString &e : esperadas) {
            e.replace(QStringLiteral("%1"), documentos);
        }

        // The report shown first (its pages went up to 002 at least), then the copy.
        const PassosRelatorio p = demonstracao(100);
        AbrirRelatorio(m_dm, p.sql, p.parametros, p.ordem);
        TdmR r(m_dm);
        p.preparar(r);
        const int mostradas = static_cast<int>(r.Gerar().paginas.size());
        QVERIFY(mostradas >= 2);
        QCOMPARE(r.iPaginaCorrente, mostradas);
        m_respostas.planejadas = respostas;
        QString falha;
        try {
            r.CriarPdf(Relatorio, QStringLiteral("7"), QStringLiteral("Ana Lúcia"), email);
        } catch (const Erro &e) {
            falha = e.message();
        }
        m_dm.cdsRelatorio->close();

        QCOMPARE(m_respostas.vistas.size(), esperadas.size());
        for (int i = 0; i < esperadas.size(); ++i) {
            const QString &e = esperadas[i];
            QVERIFY2(e.endsWith(u'*') ? m_respostas.vistas[i].startsWith(e.chopped(1)) : m_respostas.vistas[i] == e,
                     qPrintable(m_respostas.vistas[i]));
        }
        QVERIFY2(erro.isEmpty() ? falha.isEmpty() : falha.startsWith(erro), qPrintable(falha));
        QCOMPARE(smtp.mensagens().size(), recebidas);

        const QString arquivo = documentos + Relatorio + QStringLiteral(".pdf");
        QFile f(arquivo);
        const bool escreveu = esperadas.last().startsWith(QStringLiteral("PDF|Salvou"));
        if (pasta == 1) {
            QVERIFY(!f.exists());
            return;
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        if (!escreveu) {
            QCOMPARE(conteudo, antigo.toUtf8()); // left as it was
            QCOMPARE(QDir(documentos).entryList(QDir::Files), QStringList{Relatorio + QStringLiteral(".pdf")});
            return;
        }
        QVERIFY(conteudo.startsWith("%PDF-"));
        const QList<PaginaPdf> paginas = lerPdf(arquivo);
        QCOMPARE(paginas.size(), mostradas);
        QCOMPARE(textos(linha(paginas[0], QStringLiteral("Banca"))).last(), QStringLiteral("001"));
        QCOMPARE(r.iPaginaCorrente, mostradas);
        if (recebidas == 1) {
            const QJsonObject m = smtp.mensagens().first();
            QCOMPARE(m.value("rcpt_tos").toArray().first().toString(), email);
            QCOMPARE(m.value("subject").toString(), Relatorio + QStringLiteral(".pdf"));
            const QJsonArray partes = m.value("parts").toArray();
            QCOMPARE(partes.size(), 2);
            QCOMPARE(partes[0].toObject().value("text").toString().trimmed(),
                     QStringLiteral("Segue anexo o arquivo ") + Relatorio + QStringLiteral(".pdf"));
            const QJsonObject anexo = partes[1].toObject();
            QVERIFY(anexo.value("attachment").toBool());
            QCOMPARE(anexo.value("filename").toString(), Relatorio + QStringLiteral(".pdf"));
            QCOMPARE(QByteArray::fromBase64(anexo.value("data").toString().toLatin1()), conteudo);
        }
    }

    // The report dialog: "Não encontrou registro" keeps it open; after a
    // run it stays open with its criteria while "Retornar Janela Anterior"
    // is on, and closes otherwise.
    void retornarJanelaAnterior_data()
    {
        QTest::addColumn<bool>("retornar");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<bool>("aberta");
        QTest::addColumn<QStringList>("vistas");
        QTest::newRow("no rows") << false << "0" << true << QStringList{QStringLiteral("Erro|Não encontrou registro")};
        QTest::newRow("option on") << true << "7" << true << QStringList();
        QTest::newRow("option off") << false << "7" << false << QStringList();
    }
    void retornarJanelaAnterior()
    {
        QFETCH(bool, retornar);
        QFETCH(QString, ate);
        QFETCH(bool, aberta);
        QFETCH(QStringList, vistas);
        m_dm.preferencias.RetornarJanelaAnterior = retornar;
        int visualizacoes = 0;
        Vigia vigia([&](QWidget &w) {
            if (auto *v = qobject_cast<TfVisualizacao *>(&w)) {
                ++visualizacoes;
                v->reject();
            }
        });
        TfDemonstracao janela(m_dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.eAte->setText(ate);
        janela.bOK->click();
        QCOMPARE(visualizacoes, vistas.isEmpty() ? 1 : 0);
        QCOMPARE(janela.isVisible(), aberta);
        QCOMPARE(janela.eAte->text(), ate);
        QCOMPARE(m_respostas.vistas, vistas);
        QVERIFY(!m_dm.cdsRelatorio->active());
    }
};

QTEST_MAIN(TstRelatorio)
#include "tst_relatorio.moc"
