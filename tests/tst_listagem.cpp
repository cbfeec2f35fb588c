// The listing report ("Relatório..."): the columns the user checks, in the
// order chosen, where a reader finds them in the PDF (pdftotext -bbox); the
// values and totals by field type against the database's own sums; pages
// ending one line earlier than the other reports; no separator rules; long
// texts cut to their column; an empty list; the caller's current row kept;
// the window, its "Selecione o campo" and the dialog rule; "Relatório..."
// of the registration windows and of the import preview.

#include "Janela.h"
#include "Pdf.h"
#include "TestDb.h"

#include "app/Ajuda.h"

#include "data/ModuloDados.h"
#include "data/DemoData.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Consultas.h"
#include "data/Exportar.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "forms/Catalogos.h"
#include "forms/Edicao.h"
#include "forms/Encomenda.h"
#include "forms/Importar.h"
#include "forms/Movimento.h"
#include "forms/Nota.h"
#include "forms/NotaItem.h"
#include "forms/Pesquisas.h"
#include "forms/Pessoas.h"
#include "forms/Produto.h"
#include "forms/Relatorio.h"
#include "reports/Arquivos.h"
#include "reports/Demonstracao.h"
#include "reports/Listagem.h"
#include "reports/ModuloRelatorio.h"
#include "reports/Visualizacao.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>

using namespace testpdf;
using testdb::Vigia;

namespace {

constexpr double PtPorMm = 72 / 25.4;
constexpr double Margem = 10;      // mm
constexpr double Tolerancia = 0.5; // points

bool perto(double pontos, double mm)
{
    return std::abs(pontos - mm * PtPorMm) < Tolerancia;
}

// Closes every preview shown, counting them.
struct Previas {
    int vistas = 0;
    Vigia vigia{[this](QWidget &w) {
        if (auto *v = qobject_cast<TfVisualizacao *>(&w)) {
            ++vistas;
            v->reject();
        }
    }};
};

int campo(const RecordSet &rs, const char *nome)
{
    return rs.fieldByName(QString::fromLatin1(nome)).index();
}

QList<const rel::Operacao *> operacoes(const rel::Pagina &p, rel::Operacao::Tipo tipo)
{
    QList<const rel::Operacao *> r;
    for (const rel::Operacao &op : p.operacoes) {
        if (op.tipo == tipo) {
            r << &op;
        }
    }
    return r;
}

// The words of the line whose top is at `y0` (points), left to right.
PaginaPdf naLinha(const PaginaPdf &pagina, double y0)
{
    PaginaPdf r;
    for (const Palavra &w : pagina) {
        if (std::abs(w.y0 - y0) < 1) {
            r << w;
        }
    }
    std::sort(r.begin(), r.end(), [](const Palavra &a, const Palavra &b) { return a.x0 < b.x0; });
    return r;
}

} // namespace

class TstListagem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_pasta;
    TdmA m_dm;
    testdb::Respostas m_respostas;
    // The average letter of the report font (Arial 9), as the run measures it.
    double m_letra = 0;

    QVariant escalar(const QString &sql) { return m_dm.Conexao().scalar(sql); }

    void abrir(RecordSet &rs, const QString &sql)
    {
        rs.close();
        rs.setIndexFieldNames(QString());
        rs.commandText = sql;
        rs.params.clear();
        rs.open();
    }

    static QString produtos(int ate)
    {
        return consulta(QStringLiteral("cdsProduto"))->base + QStringLiteral("WHERE P.CODIGO <= %1").arg(ate);
    }

    rel::Documento gerar(RecordSet &rs, const QList<int> &campos, const QString &titulo = QStringLiteral("Produto"))
    {
        TdmR r(m_dm);
        PrepararListagem(r, rs, campos, titulo);
        return r.Gerar();
    }

    QList<PaginaPdf> pdf(const rel::Documento &d, const QString &nome)
    {
        const QString arquivo = m_pasta.filePath(nome);
        rel::GravarRelatorio(d, rel::Formato::Pdf, arquivo);
        // A copy to look at by hand: LISTAGEM_PDF=folder.
        if (const QString pasta = qEnvironmentVariable("LISTAGEM_PDF"); !pasta.isEmpty()) {
            QFile::remove(pasta + u'/' + nome);
            QFile::copy(arquivo, pasta + u'/' + nome);
        }
        return lerPdf(arquivo);
    }

    // A small record set of every kind of column, three rows.
    static void tipos(RecordSet &rs)
    {
        rs.addField(QStringLiteral("NOME"), FieldType::String, 10).displayLabel = QStringLiteral("Nome");
        rs.addField(QStringLiteral("QTD"), FieldType::Integer).displayLabel = QStringLiteral("Qtd");
        rs.addField(QStringLiteral("PESO"), FieldType::Float).displayLabel = QStringLiteral("Peso");
        rs.addField(QStringLiteral("VALOR"), FieldType::Currency).displayLabel = QStringLiteral("Valor");
        rs.addField(QStringLiteral("DATA"), FieldType::Date).displayLabel = QStringLiteral("Data");
        rs.addField(QStringLiteral("ATIVO"), FieldType::Boolean).displayLabel = QStringLiteral("Ativo");
        rs.addField(QStringLiteral("FOTO"), FieldType::Blob).displayLabel = QStringLiteral("Foto");
        for (int i = 0; i < rs.fieldCount(); ++i) {
            rs.field(i).displayWidth = 10;
        }
        rs.createDataSet();
        const struct {
            const char *nome;
            int qtd;
            double peso;
            const char *valor;
            QDate data;
            bool ativo;
        } linhas[] = {{"Ana", 1000, 1.5, "1234.5678", QDate(2026, 3, 1), true},
                      {"Bia", 2000, 2.25, "0.0045", QDate(2026, 3, 2), false},
                      {"Caio", 3, 0.125, "-10.005", QDate(2026, 3, 3), true}};
        for (const auto &l : linhas) {
            rs.append();
            rs.field(0).setValue(QString::fromLatin1(l.nome));
            rs.field(1).setValue(l.qtd);
            rs.field(2).setValue(l.peso);
            rs.field(3).setValue(QVariant::fromValue(*Currency::parse(QString::fromLatin1(l.valor))));
            rs.field(4).setValue(l.data);
            rs.field(5).setValue(l.ativo);
            rs.post();
        }
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        const db::ConnectionParams banco = testdb::createDatabase(QStringLiteral("tst_listagem"));
        QVERIFY(testdb::iniciar(m_dm, m_respostas, banco));
        fillDemoData(m_dm.Conexao(), 1);
        m_dm.Conexao().execute(QStringLiteral(
            "UPDATE CONFIGURAR SET ENDERECO = 'Rua das Flores', NUMERO = '123', CIDADE = 'São Paulo', UF = 'SP', "
            "CEP = '01310100', CNPJ = '12345678909' WHERE ID = 1"));
        // Prices of four decimals on the first products.
        m_dm.Conexao().execute(QStringLiteral("UPDATE PRODUTO SET PRECO = PRECO + CODIGO * 0.0001 WHERE CODIGO <= 200"));
        m_dm.config.NomeBanca = QStringLiteral("Banca São Jorge");
        m_dm.preferencias.FonteNome = QStringLiteral("Arial");
        m_dm.preferencias.FonteTamanho = 9;
        rel::SaidaQt::instalar();
        rel::ListarImpressoras() = [] { return QStringList(); };
        rel::Impressao medida;
        medida.SetFont(m_dm.preferencias.FonteNome, m_dm.preferencias.FonteTamanho);
        m_letra = LarguraLetra(medida);
        QVERIFY(m_letra > 1 && m_letra < 3);
    }

    void cleanupTestCase()
    {
        TfImportar::setRelatorio({});
        rel::setSaida(nullptr);
    }

    void init()
    {
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        m_dm.preferencias.LinhaSeparadora = false;
        m_dm.preferencias.ConfigurarImpressao = false;
        m_dm.preferencias.RetornarJanelaAnterior = false;
    }

    // The user puts "Nome" above "Código" and checks name, code and price
    // (a price shown with four decimals), over several pages with "Linha
    // Separadora" on: the name column comes first, every product once at
    // its column, prices with four decimals, the totals equal to the
    // database's sums (money with two decimals), no separator rule, and
    // every page holds one row less than the other reports' pages.
    void colunasNaOrdemEscolhida()
    {
        RecordSet &rs = *m_dm.cdsProduto;
        abrir(rs, produtos(150));
        QCOMPARE(rs.recordCount(), 150);
        Field &preco = rs.fieldByName(QStringLiteral("PRECO"));
        const QString formato = preco.displayFormat;
        preco.displayFormat = QStringLiteral(",##0.0000");
        const auto voltar = qScopeGuard([&] { preco.displayFormat = formato; });

        TfRelatorio janela(m_dm, rs, QStringLiteral("Produto"));
        QListWidget *lista = janela.clbCampo;
        const auto rotulos = [lista] {
            QStringList r;
            for (int i = 0; i < lista->count(); ++i) {
                r << lista->item(i)->text();
            }
            return r;
        };
        const QStringList antes = rotulos();
        QVERIFY(!antes.contains(QStringLiteral("ID"))); // hidden keys are not offered
        QCOMPARE(antes.first(), rs.fieldByName(QStringLiteral("CODIGO")).displayLabel);
        QCOMPARE(lista->currentRow(), 0);
        QVERIFY(lista->item(0)->isSelected());
        janela.aMoverCimaExecute(); // the first stays first
        QCOMPARE(rotulos(), antes);
        const int nome = int(antes.indexOf(rs.fieldByName(QStringLiteral("NOME")).displayLabel));
        QVERIFY(nome > 0);
        lista->setCurrentRow(nome);
        while (lista->currentRow() > 0) {
            const int de = lista->currentRow();
            janela.bMoverCima->click();
            QCOMPARE(lista->currentRow(), de - 1); // the moved item stays selected
            QVERIFY(lista->currentItem()->isSelected());
        }
        QCOMPARE(lista->item(0)->text(), QStringLiteral("Nome"));
        QCOMPARE(lista->item(1)->text(), antes.first());
        lista->setCurrentRow(lista->count() - 1);
        const QStringList fim = rotulos();
        janela.bMoverBaixo->click(); // the last stays last
        QCOMPARE(rotulos(), fim);
        for (int i = 0; i < lista->count(); ++i) {
            const int f = lista->item(i)->data(Qt::UserRole).toInt();
            if (f == campo(rs, "NOME") || f == campo(rs, "CODIGO") || f == campo(rs, "PRECO")) {
                lista->item(i)->setCheckState(Qt::Checked);
            }
        }
        const QList<int> campos = janela.camposMarcados();
        QCOMPARE(campos.first(), campo(rs, "NOME"));
        QCOMPARE(campos.mid(1), (QList<int>{campo(rs, "CODIGO"), campo(rs, "PRECO")}));

        m_dm.preferencias.LinhaSeparadora = true;
        const rel::Documento d = gerar(rs, campos);
        const QList<PaginaPdf> paginas = pdf(d, QStringLiteral("produtos.pdf"));
        QCOMPARE(std::size_t(paginas.size()), d.paginas.size());
        QVERIFY(paginas.size() >= 3);

        const double fimNome = Margem + LarguraColuna(rs.field(campos[0]), m_letra);
        const double fimCodigo = fimNome + 1 + LarguraColuna(rs.field(campos[1]), m_letra);
        const double fimPreco = fimCodigo + 1 + LarguraColuna(rs.field(campos[2]), m_letra);
        const QRegularExpression quatro(QStringLiteral("^-?[0-9.]+,[0-9]{4}$"));
        QList<int> codigos;
        int precos = 0;
        QList<int> linhasPorPagina;
        for (const PaginaPdf &pg : paginas) {
            // The heads: the name at the margin, code and price at their columns' ends.
            const Palavra *rNome = achar(pg, QStringLiteral("Nome"));
            QVERIFY(rNome && perto(rNome->x0, Margem));
            const Palavra *rCodigo = achar(pg, QStringLiteral("Código"));
            QVERIFY(rCodigo && perto(rCodigo->x1, fimCodigo));
            QVERIFY(perto(achar(pg, QStringLiteral("Preço"))->x1, fimPreco));
            int linhas = 0;
            for (const Palavra &w : pg) {
                if (w.y0 > rCodigo->y0 + 1 && perto(w.x1, fimCodigo) && w.texto.toInt() > 0) {
                    codigos << w.texto.toInt();
                    ++linhas;
                    // The row: the name from the margin, the price at its column's end.
                    const PaginaPdf linha = naLinha(pg, w.y0);
                    QVERIFY(perto(linha.first().x0, Margem));
                    QVERIFY2(quatro.match(linha.last().texto).hasMatch() && perto(linha.last().x1, fimPreco),
                             qPrintable(linha.last().texto));
                    ++precos;
                    QVERIFY(linha.first().x1 < fimNome * PtPorMm);
                }
            }
            linhasPorPagina << linhas;
        }
        std::sort(codigos.begin(), codigos.end());
        QList<int> todos(150);
        std::iota(todos.begin(), todos.end(), 1);
        QCOMPARE(codigos, todos);
        QCOMPARE(precos, 150);

        // The totals under the closing rule: the count of names, the sum of
        // the prices, none under the codes.
        const PaginaPdf &ultima = paginas.last();
        const Palavra *contagem = nullptr;
        for (const Palavra &w : ultima) {
            if (w.texto == u"150" && perto(w.x0, Margem)) {
                contagem = &w;
            }
        }
        QVERIFY(contagem);
        const Currency soma = escalar(QStringLiteral("SELECT SUM(PRECO) FROM PRODUTO WHERE CODIGO <= 150")).value<Currency>();
        QVERIFY(soma.raw() % 100 != 0); // the sum itself has four decimals
        QCOMPARE(textos(naLinha(ultima, contagem->y0)), (QStringList{QStringLiteral("150"), fmt::moeda(soma)}));
        QVERIFY(perto(naLinha(ultima, contagem->y0).last().x1, fimPreco));

        // No separator: two rules on every page (header, heads), one more closing the rows.
        for (std::size_t p = 0; p < d.paginas.size(); ++p) {
            QCOMPARE(int(operacoes(d.paginas[p], rel::Operacao::Tipo::Linha).size()), p + 1 < d.paginas.size() ? 2 : 3);
        }

        // A page ends one row earlier than the other reports' pages, whose
        // page header has the same height (the demonstration listing).
        const PassosRelatorio demo = PassosDemonstracao();
        AbrirRelatorio(m_dm, demo.sql, {}, demo.ordem);
        TdmR r(m_dm);
        demo.preparar(r);
        const rel::Documento outro = r.Gerar();
        m_dm.cdsRelatorio->close();
        QVERIFY(outro.paginas.size() > 1);
        const auto comCodigo = [](const rel::Pagina &p, double x) {
            int n = 0;
            for (const rel::Operacao *op : operacoes(p, rel::Operacao::Tipo::Texto)) {
                n += op->alinhamento == rel::Alinhamento::Direita && std::abs(op->x - x) < 1e-6 && op->texto.toInt() > 0;
            }
            return n;
        };
        const int cheia = comCodigo(outro.paginas[0], Margem + 15);
        QVERIFY(cheia > 20);
        for (int p = 0; p + 1 < linhasPorPagina.size(); ++p) {
            QCOMPARE(linhasPorPagina[p], cheia - 1);
        }
        QCOMPARE(std::accumulate(linhasPorPagina.begin(), linhasPorPagina.end(), 0), 150);
        QCOMPARE(paginas.size(), (150 + cheia - 2) / (cheia - 1));
    }

    // Totals by the type of the column, and values by type, on a small set
    // of every kind of column.
    void totaisPorTipo()
    {
        RecordSet rs(QStringLiteral("cdsTipos"));
        tipos(rs);
        QList<int> campos(rs.fieldCount());
        std::iota(campos.begin(), campos.end(), 0);
        const rel::Documento d = gerar(rs, campos, QStringLiteral("Tipos"));
        QCOMPARE(d.paginas.size(), std::size_t(1));
        const QList<PaginaPdf> paginas = pdf(d, QStringLiteral("tipos.pdf"));
        const PaginaPdf &pg = paginas.first();
        const double w = 10 * m_letra; // every column is 10 characters wide
        const auto inicio = [w](int coluna) { return Margem + coluna * (w + 1); };

        const PaginaPdf ana = linha(pg, QStringLiteral("Ana"));
        QCOMPARE(textos(ana), (QStringList{"Ana", "1000", "1,5000", "1.234,57", "01/03/2026", "Sim"}));
        QCOMPARE(textos(linha(pg, QStringLiteral("Bia"))).mid(3, 2), (QStringList{"0,00", "02/03/2026"}));
        QVERIFY(perto(ana.at(1).x1, inicio(1) + w));
        QVERIFY(perto(ana.at(2).x1, inicio(2) + w));
        QVERIFY(perto(ana.at(3).x1, inicio(3) + w));
        QVERIFY(perto(ana.at(4).x0, inicio(4)));
        QCOMPARE(textos(linha(pg, QStringLiteral("Caio"))).mid(3, 1), QStringList{"-10,01"});

        // The totals: counts of text, date and yes/no at the column's start;
        // sums right-aligned (money 1.224,5673 with two decimals, not the sum
        // of the printed 1.234,57 + 0,00 - 10,01); none for the picture.
        const Palavra *qtd = achar(pg, QStringLiteral("3.003"));
        QVERIFY(qtd && perto(qtd->x1, inicio(1) + w));
        const PaginaPdf total = naLinha(pg, qtd->y0);
        QCOMPARE(textos(total), (QStringList{"3", "3.003", "3,8750", "1.224,57", "3", "3"}));
        QVERIFY(perto(total.at(0).x0, inicio(0)));
        QVERIFY(perto(total.at(2).x1, inicio(2) + w));
        QVERIFY(perto(total.at(3).x1, inicio(3) + w));
        QVERIFY(perto(total.at(4).x0, inicio(4)));
        QVERIFY(perto(total.at(5).x0, inicio(5)));
    }

    // Codes, keys and item numbers are listed but never summed; the keys
    // (ID, *_ID) are not even offered.
    void identificadoresSemSoma()
    {
        RecordSet rs(QStringLiteral("cdsCodigos"));
        for (const char *n : {"ID", "CODIGO", "PRODUTO_ID", "EDICAO_CODIGO", "ITEM", "QUANTIDADE"}) {
            Field &f = rs.addField(QString::fromLatin1(n), FieldType::Integer);
            f.displayLabel = QString::fromLatin1(n);
            f.displayWidth = 10;
        }
        rs.createDataSet();
        for (const QList<int> &v : {QList<int>{1, 400, 7, 40001, 1, 3}, QList<int>{2, 461, 8, 40002, 2, 5}}) {
            rs.append();
            for (int i = 0; i < v.size(); ++i) {
                rs.field(i).setValue(v[i]);
            }
            rs.post();
        }
        TfRelatorio janela(m_dm, rs, QStringLiteral("Códigos"));
        QStringList oferecidos;
        for (int i = 0; i < janela.clbCampo->count(); ++i) {
            oferecidos << janela.clbCampo->item(i)->text();
        }
        QCOMPARE(oferecidos, (QStringList{"CODIGO", "EDICAO_CODIGO", "ITEM", "QUANTIDADE"}));

        const QList<PaginaPdf> paginas = pdf(gerar(rs, {1, 3, 4, 5}, QStringLiteral("Códigos")),
                                             QStringLiteral("codigos.pdf"));
        const Palavra *soma = achar(paginas.first(), QStringLiteral("8"));
        QVERIFY(soma);
        QCOMPARE(textos(naLinha(paginas.first(), soma->y0)), QStringList{"8"});
    }

    // Texts longer than their column are cut to it and never reach the next
    // one; a registration number prints as CPF or CNPJ by its length (any
    // other as stored), masked fields with their masks (dates as typed).
    void textosNaColuna()
    {
        RecordSet &rs = *m_dm.cdsCliente;
        abrir(rs, TfCliente(m_dm).SelectTodos + QStringLiteral("WHERE CODIGO <= 3 ORDER BY CODIGO"));
        QCOMPARE(rs.recordCount(), 3);
        const QString longo = QStringLiteral("WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWW");
        const QStringList documentos = {QStringLiteral("12345678909"), QStringLiteral("11222333000181"),
                                        QStringLiteral("12345")};
        // Stored as they come, whatever the rules say of them.
        for (int i = 0; i < 3; ++i) {
            rs.setRecNo(i);
            rs.edit();
            rs.setCurrentValue(campo(rs, "NOME"), i == 0 ? longo : QStringLiteral("Cliente %1").arg(i));
            rs.setCurrentValue(campo(rs, "CNPJ"), documentos[i]);
            rs.setCurrentValue(campo(rs, "FONE1"), QStringLiteral("1133334444"));
            rs.setCurrentValue(campo(rs, "CADASTRO"), QDate(2026, 1, 31));
            rs.post();
        }
        const QList<int> campos = {campo(rs, "NOME"), campo(rs, "CNPJ"), campo(rs, "FONE1"), campo(rs, "CADASTRO")};
        const rel::Documento d = gerar(rs, campos, QStringLiteral("Cliente"));
        rs.cancelUpdates();
        const QList<PaginaPdf> paginas = pdf(d, QStringLiteral("clientes.pdf"));
        QCOMPARE(paginas.size(), 1);
        const PaginaPdf &pg = paginas.first();
        const double fimNome = Margem + LarguraColuna(rs.field(campos[0]), m_letra);
        rel::Impressao medida;
        medida.SetFont(m_dm.preferencias.FonteNome, m_dm.preferencias.FonteTamanho);
        QVERIFY(medida.TextWidth(longo) > 1.5 * (fimNome - Margem)); // far wider than its column

        const PaginaPdf primeira = linha(pg, QStringLiteral("WWWWWWWWWW"));
        QVERIFY(primeira.size() >= 4);
        double fimTexto = 0;
        for (const Palavra &w : primeira) {
            if (w.texto.startsWith(u'W') || w.texto.startsWith(u'M')) {
                fimTexto = std::max(fimTexto, w.x1);
            }
        }
        QVERIFY2(fimTexto <= fimNome * PtPorMm + 0.1, qPrintable(QString::number(fimTexto / PtPorMm)));
        const Palavra *cpf = achar(primeira, QStringLiteral("123.456.789-09"));
        QVERIFY(cpf && perto(cpf->x0, fimNome + 1));
        QVERIFY(cpf->x0 > fimTexto);
        QCOMPARE(textos(primeira).mid(textos(primeira).indexOf(QStringLiteral("123.456.789-09"))),
                 (QStringList{"123.456.789-09", "11", "3333", "4444", "31/01/2026"}));
        const Palavra *cnpj = achar(pg, QStringLiteral("11.222.333/0001-81"));
        QVERIFY(cnpj && perto(cnpj->x0, fimNome + 1));
        const PaginaPdf outro = linha(pg, QStringLiteral("12345"));
        QCOMPARE(textos(outro).first(), QStringLiteral("12345"));
    }

    // An empty list: the header, the column heads and the closing rule, no row, no total.
    void listaVazia()
    {
        RecordSet &rs = *m_dm.cdsProduto;
        abrir(rs, produtos(0));
        QVERIFY(rs.isEmpty());
        const rel::Documento d = gerar(rs, {campo(rs, "NOME"), campo(rs, "PRECO")});
        QCOMPARE(d.paginas.size(), std::size_t(1));
        const auto reguas = operacoes(d.paginas[0], rel::Operacao::Tipo::Linha);
        QCOMPARE(reguas.size(), 3);
        double cabecas = 0;
        for (const rel::Operacao *op : operacoes(d.paginas[0], rel::Operacao::Tipo::Texto)) {
            if (op->texto == u"Preço") {
                cabecas = op->y;
            }
        }
        QVERIFY(cabecas > 0);
        QVERIFY(reguas.last()->y > cabecas);
        for (const rel::Operacao *op : operacoes(d.paginas[0], rel::Operacao::Tipo::Texto)) {
            QVERIFY2(op->y <= cabecas, qPrintable(op->texto));
        }
        const PaginaPdf pg = pdf(d, QStringLiteral("vazia.pdf")).first();
        QVERIFY(achar(pg, QStringLiteral("Preço")));
        QVERIFY(!achar(pg, QStringLiteral("0")) && !achar(pg, QStringLiteral("0,00")));
    }

    // The caller's current row is the current one after the run, also when
    // the run fails halfway; a row still being typed is posted and listed,
    // and stays the current one.
    void linhaCorrente()
    {
        RecordSet rs(QStringLiteral("cdsTipos"));
        tipos(rs);
        rs.setRecNo(1);
        QCOMPARE(gerar(rs, {0, 1}).paginas.size(), std::size_t(1));
        QCOMPARE(rs.recNo(), 1);
        QVERIFY(!rs.controlsDisabled());

        // A value that cannot be shown stops the run on the third row.
        rs.field(0).onGetText = [](Field &f, QString &, bool) {
            if (f.asString() == u"Caio") {
                throw Erro(QStringLiteral("Sem texto"));
            }
        };
        rs.setRecNo(0);
        int movidas = 0;
        rs.afterScroll = [&movidas](RecordSet &) { ++movidas; };
        QVERIFY_THROWS_EXCEPTION(Erro, gerar(rs, {1, 0}));
        QCOMPARE(rs.recNo(), 0);
        QVERIFY(movidas > 0);
        QVERIFY(!rs.controlsDisabled());
        rs.field(0).onGetText = {};
        rs.afterScroll = {};

        rs.setRecNo(2);
        rs.insert();
        rs.field(0).setValue(QStringLiteral("Nova"));
        rs.field(1).setValue(7);
        const rel::Documento d = gerar(rs, {0, 1});
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.field(0).asString(), QStringLiteral("Nova"));
        QCOMPARE(rs.recordCount(), 4);
        const PaginaPdf pg = pdf(d, QStringLiteral("inserida.pdf")).first();
        QVERIFY(achar(pg, QStringLiteral("Nova")));
        QVERIFY(achar(pg, QStringLiteral("3.010"))); // the sum counts it
    }

    // OK of the window: nothing checked says "Selecione o campo" and keeps
    // the window open without a preview; with a column checked the preview
    // shows and the window stays open or closes as "Retornar Janela
    // Anterior" says.
    void ok_data()
    {
        QTest::addColumn<bool>("marcar");
        QTest::addColumn<bool>("retornar");
        QTest::addColumn<QStringList>("vistas");
        QTest::addColumn<int>("previas");
        QTest::addColumn<bool>("aberta");
        QTest::newRow("nothing checked") << false << false << QStringList{QStringLiteral("Erro|Selecione o campo")} << 0
                                         << true;
        QTest::newRow("option on") << true << true << QStringList() << 1 << true;
        QTest::newRow("option off") << true << false << QStringList() << 1 << false;
    }
    void ok()
    {
        QFETCH(bool, marcar);
        QFETCH(bool, retornar);
        QFETCH(QStringList, vistas);
        QFETCH(int, previas);
        QFETCH(bool, aberta);
        m_dm.preferencias.RetornarJanelaAnterior = retornar;
        RecordSet &rs = *m_dm.cdsProduto;
        abrir(rs, produtos(5));
        TfRelatorio janela(m_dm, rs, QStringLiteral("Produto"));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Produto"));
        QCOMPARE(janela.aMoverCima->text(), QStringLiteral("Mover para cima"));
        QCOMPARE(janela.bMoverBaixo->text(), QStringLiteral("Mover para baixo"));
        // F1 opens the listing's own help page.
        QCOMPARE(TfAjuda::pagina(janela.helpContext()).fileName(), QStringLiteral("420.html"));
        if (marcar) {
            janela.clbCampo->item(1)->setCheckState(Qt::Checked);
        }
        Previas p;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.bOK->click();
        QCOMPARE(m_respostas.vistas, vistas);
        QCOMPARE(p.vistas, previas);
        QCOMPARE(janela.isVisible(), aberta);
        QCOMPARE(rs.recordCount(), 5);
    }

    // "Relatório..." of every kind of registration window: enabled only with
    // rows; it opens the listing modally on the window's own rows with the
    // window's caption, and the listing prints.
    void janelasDeCadastro_data()
    {
        QTest::addColumn<std::function<TfCadastro *(TdmA &)>>("criar");
        const auto janela = [](const char *nome, std::function<TfCadastro *(TdmA &)> f) { QTest::newRow(nome) << f; };
        janela("Assunto", [](TdmA &dm) -> TfCadastro * { return new TfAssunto(dm); });
        janela("Cliente", [](TdmA &dm) -> TfCadastro * { return new TfCliente(dm); });
        janela("Fornecedor", [](TdmA &dm) -> TfCadastro * { return new TfFornecedor(dm); });
        janela("Produto", [](TdmA &dm) -> TfCadastro * { return new TfProduto(dm); });
        janela("Edição", [](TdmA &dm) -> TfCadastro * { return new TfEdicao(dm); });
        janela("Nota", [](TdmA &dm) -> TfCadastro * { return new TfNota(dm); });
        janela("Nota Item", [](TdmA &dm) -> TfCadastro * { return new TfNotaItem(dm); });
        janela("Movimento", [](TdmA &dm) -> TfCadastro * { return new TfMovimento(dm); });
        janela("Encomenda", [](TdmA &dm) -> TfCadastro * { return new TfEncomenda(dm); });
        janela("Pesquisa", [](TdmA &dm) -> TfCadastro * { return new TfPesquisa(dm); });
    }
    void janelasDeCadastro()
    {
        QFETCH(std::function<TfCadastro *(TdmA &)>, criar);
        std::unique_ptr<TfCadastro> w(criar(m_dm));
        w->registros().close();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        RecordSet &rs = w->registros();
        QVERIFY(rs.active() && rs.isEmpty());
        QVERIFY(!w->aRelatorio->isEnabled());

        if (rs.objectName() == u"cdsPesquisa") {
            m_dm.Conexao().execute(QStringLiteral(
                "INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('Todas', 'Produto', 'SELECT 1 FROM RDB$DATABASE')"));
        }
        abrir(rs, w->SelectTodos + QStringLiteral(" ROWS 5"));
        QVERIFY(rs.recordCount() > 0);
        QVERIFY(w->aRelatorio->isEnabled());
        const int corrente = std::min(2, rs.recordCount() - 1);
        rs.setRecNo(corrente);

        int abertas = 0;
        Previas p;
        w->mostrarRelatorio = [&](TfRelatorio &janela) {
            ++abertas;
            QCOMPARE(janela.windowTitle(), w->windowTitle());
            QCOMPARE(&janela.cdsRelatorio, &rs);
            QCOMPARE(janela.clbCampo->currentRow(), 0);
            // Every column the window shows, except the keys.
            QStringList oferecidos;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Field &f = rs.field(i);
                if (f.visible && !f.internal && f.name() != u"ID" && !f.name().endsWith(u"_ID")) {
                    oferecidos << f.name();
                }
            }
            QStringList lista;
            for (int i = 0; i < janela.clbCampo->count(); ++i) {
                lista << rs.field(janela.clbCampo->item(i)->data(Qt::UserRole).toInt()).name();
            }
            QCOMPARE(lista, oferecidos);
            for (int i = 0; i < janela.clbCampo->count(); ++i) {
                janela.clbCampo->item(i)->setCheckState(Qt::Checked);
            }
            janela.bOK->click();
        };
        w->aRelatorio->trigger();
        QCOMPARE(abertas, 1);
        QCOMPARE(p.vistas, 1);
        QVERIFY(m_respostas.vistas.isEmpty());
        QCOMPARE(rs.recNo(), corrente);

        rs.close();
        QVERIFY(!w->aRelatorio->isEnabled());
        w->close();
    }

    // "Relatório..." of the import preview opens the listing on the rows
    // read from the file, with the preview's caption.
    void previaDaImportacao()
    {
        InstalarRelatorioImportacao(m_dm);
        RecordSet destino(QStringLiteral("cdsDestino"));
        destino.addField(QStringLiteral("NOME"), FieldType::String, 10).displayLabel = QStringLiteral("Nome");
        destino.addField(QStringLiteral("QTD"), FieldType::Integer).displayLabel = QStringLiteral("Qtd");
        destino.createDataSet();
        const QString arquivo = m_pasta.filePath(QStringLiteral("importar.csv"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Nome;Qtd;\nzeta;1;\nalfa;2;\n");
        f.close();
        RecordSet &importar = *m_dm.cdsImportar;
        PrepararImportacao(importar, destino);
        CarregarImportacao(importar, arquivo);
        TfImportar previa(importar);

        QString titulo;
        QStringList itens;
        RecordSet *registros = nullptr;
        Previas p;
        Vigia vigia([&](QWidget &w) {
            if (auto *r = qobject_cast<TfRelatorio *>(&w)) {
                titulo = r->windowTitle();
                registros = &r->cdsRelatorio;
                for (int i = 0; i < r->clbCampo->count(); ++i) {
                    itens << r->clbCampo->item(i)->text();
                    r->clbCampo->item(i)->setCheckState(Qt::Checked);
                }
                r->bOK->click();
            }
        });
        previa.aRelatorio->trigger();
        TfImportar::setRelatorio({});
        QCOMPARE(titulo, QStringLiteral("Importar"));
        QCOMPARE(registros, &importar);
        QCOMPARE(itens, (QStringList{importar.fieldByName(QStringLiteral("NOME")).displayLabel,
                                     importar.fieldByName(QStringLiteral("QTD")).displayLabel}));
        QCOMPARE(p.vistas, 1);
        importar.close();
    }
};

QTEST_MAIN(TstListagem)
#include "tst_listagem.moc"
