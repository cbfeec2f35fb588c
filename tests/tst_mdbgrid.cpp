/*
 * Qt Test suite for TMDBGrid bound to a RecordSet. It covers sorting by title clicks and the title
 * colours, changing a whole column by a click with keys held, copying a column's position, hiding
 * columns, saving and reading layouts in QSettings, the pick-list editor, the current-row
 * highlight and custom cell drawing. Helpers in the anonymous namespace build a three-row,
 * six-field record set and supply PromptTeste, which records every message instead of showing it.
 * Held keys are faked through the teclado replacements, because the simulated clicks carry no
 * modifiers. initTestCase moves the settings into a temporary directory, and cleanup clears the
 * key replacements and the "Grade" group after each test function.
 */
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"
#include "widgets/MDBGrid.h"
#include "widgets/Teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <QComboBox>
#include <QTest>

namespace {

// Answers every question with `resposta` and keeps what was asked.
class PromptTeste : public Prompt
{
public:
    // One recorded message: the arguments of a single mensagem call, kept in call order in
    // chamadas.
    struct Chamada {
        QString titulo;
        QString texto;
        Icone icone;
        int botoes;
    };
    QList<Chamada> chamadas;
    // Returned for every message; tests set it to Prompt::Cancelar to decline a confirmation.
    int resposta = Ok;

    int mensagem(const QString &titulo, const QString &texto, Icone icone, int botoes) override
    {
        // Every call is kept, so a test can check both that no message appeared and which
        // questions or errors were shown.
        chamadas.append({titulo, texto, icone, botoes});
        return resposta;
    }
};

// Field names used by several tests, both to find columns and as expected text in the sort index.
const QString Tipo = QStringLiteral("TIPO");
const QString Origem = QStringLiteral("ORIGEM");

// ID, CODIGO, PRODUTO_CODIGO, NOME, TIPO, ORIGEM. TIPO keeps only "A" and
// "B", ignores any other text and refuses "X".
std::unique_ptr<RecordSet> conjunto()
{
    auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsTeste"));
    // ID is column 0; ids and valorDoId read it by that position.
    rs->addField(QStringLiteral("ID"), FieldType::Integer).key = true;
    rs->addField(QStringLiteral("CODIGO"), FieldType::String, 10).displayLabel = QStringLiteral("Código");
    rs->addField(QStringLiteral("PRODUTO_CODIGO"), FieldType::String, 10).displayLabel = QStringLiteral("Produto");
    rs->addField(QStringLiteral("NOME"), FieldType::String, 20).displayLabel = QStringLiteral("Nome");
    Field &tipo = rs->addField(Tipo, FieldType::String, 1);
    tipo.displayLabel = QStringLiteral("Tipo");
    // The rule's only way to refuse a value is to throw Erro; the alterarTodos cases depend on
    // that to stop partway.
    tipo.onSetText = [](Field &f, const QString &texto) {
        if (texto == QStringLiteral("X")) {
            throw Erro(QStringLiteral("Tipo X recusado."));
        }
        if (texto == QStringLiteral("A") || texto == QStringLiteral("B")) {
            f.setValue(texto);
        }
    };
    rs->addField(Origem, FieldType::String, 10).displayLabel = QStringLiteral("Origem");
    rs->createDataSet();
    // ORIGEM (field 5) is not written here; tests that need it set it afterwards.
    const struct {
        int id;
        const char *codigo, *produto, *nome, *tipo;
    } linhas[] = {
        {1, "B", "Z2", "Beto", "B"},
        {2, "a", "z1", "ana", "B"},
        {3, "c", "Y", "ana", "A"},
    };
    // Records are appended in ID order, so before any sort recNo 0, 1 and 2 are IDs 1, 2 and 3.
    for (const auto &l : linhas) {
        rs->append();
        rs->field(0).setValue(l.id);
        rs->field(1).setValue(QString::fromLatin1(l.codigo));
        rs->field(2).setValue(QString::fromLatin1(l.produto));
        rs->field(3).setValue(QString::fromLatin1(l.nome));
        rs->field(4).setValue(QString::fromLatin1(l.tipo));
        rs->post();
    }
    return rs;
}

// IDs in the record set's current order, read by row position with valueAt, so the list shows the
// effect of the active index.
QList<int> ids(const RecordSet &rs)
{
    QList<int> out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        out << rs.valueAt(i, 0).toInt();
    }
    return out;
}

// The value of a field in the row with an ID, whatever the order.
QString valorDoId(const RecordSet &rs, int id, const QString &campo)
{
    for (int i = 0; i < rs.recordCount(); ++i) {
        if (rs.valueAt(i, 0).toInt() == id) {
            // Assumes the field exists; findField's result is dereferenced without a check.
            return rs.valueAt(i, rs.findField(campo)->index()).toString();
        }
    }
    // A marker that cannot match any expected TIPO, so a missing ID fails the comparison visibly.
    return QStringLiteral("<sem linha>");
}

// Replaces teclado's modifier query and its per-key query. A key counts as held only if it is in
// teclas. With the defaults the modifiers are none and no key is held.
void segurar(Qt::KeyboardModifiers mod, const QList<int> &teclas = {})
{
    teclado::substituir([mod] { return mod; });
    teclado::substituirTeclas([teclas](int t) { return teclas.contains(t); });
}

// A real click on a title, with keys held.
void clicarTitulo(TMDBGrid &g, const QString &campo, Qt::KeyboardModifiers mod = {}, const QList<int> &teclas = {})
{
    const int c = g.colunaDoCampo(campo);
    QVERIFY2(c >= 0, qPrintable(campo));
    QHeaderView *h = g.horizontalHeader();
    // mouseClick is sent with no modifiers, so the grid can see Shift, Ctrl, Alt or Esc only
    // through the teclado replacements set here.
    segurar(mod, teclas);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    // Released straight after the click so later clicks in the same test start with nothing held.
    segurar({});
}

// Names the columns whose title colour is blue (ascending key) or red (descending key), in column
// order. Titles in the palette's text colour are left out, and any other colour shows as "=?".
// Example: NOME descending plus CODIGO ascending gives "CODIGO=azul,NOME=vermelho".
QString cores(const TMDBGrid &g)
{
    QStringList out;
    for (int c = 0; c < g.model()->columnCount(); ++c) {
        const QColor cor = g.corTitulo(c);
        if (cor == QColor(0, 0, 255)) {
            out << g.campoDaColuna(c)->name() + QStringLiteral("=azul");
        } else if (cor == QColor(255, 0, 0)) {
            out << g.campoDaColuna(c)->name() + QStringLiteral("=vermelho");
        } else if (cor != g.palette().color(QPalette::WindowText)) {
            out << g.campoDaColuna(c)->name() + QStringLiteral("=?");
        }
    }
    return out.join(u',');
}

// The index named "INDEX", or a default IndexDef with empty lists when the record set has none.
IndexDef indice(const RecordSet &rs)
{
    for (const IndexDef &d : rs.indexDefs()) {
        if (d.name == QStringLiteral("INDEX")) {
            return d;
        }
    }
    return {};
}

} // namespace

class TstMDBGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // A fresh QSettings on each call. It points into m_config because initTestCase changed the
    // user-scope paths first.
    QSettings configuracoes() { return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Both formats are redirected so that layouts saved by the grid land in the temporary
        // directory, whichever format the platform uses.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    }

    void cleanup()
    {
        // Empty functions undo any replacement a failed test left behind before it could call
        // segurar({}).
        teclado::substituir({});
        teclado::substituirTeclas({});
        // Layouts are stored under "Grade/<window>.<grid>", so removing the group clears every
        // saved layout between tests.
        configuracoes().remove(QStringLiteral("Grade"));
    }

    // Each row: the title clicks ("+" = with Shift), then the sort index
    // and the title colours, and the rows in the resulting order.
    void ordenacao_data()
    {
        QTest::addColumn<QStringList>("cliques");
        QTest::addColumn<QString>("campos");
        QTest::addColumn<QString>("descendentes");
        QTest::addColumn<QString>("coresEsperadas");
        QTest::addColumn<QList<int>>("ordem");

        // Starting from the insert order, one click sorts CODIGO ascending ignoring case: a(2),
        // B(1), c(3).
        QTest::newRow("um clique: ascendente, sem diferenciar maiúsculas") << QStringList{"CODIGO"} << "CODIGO"
                                                                           << ""
                                                                           << "CODIGO=azul" << QList<int>{2, 1, 3};
        QTest::newRow("segundo clique: descendente") << QStringList{"CODIGO", "CODIGO"} << "CODIGO"
                                                     << "CODIGO"
                                                     << "CODIGO=vermelho" << QList<int>{3, 1, 2};
        QTest::newRow("terceiro clique: ascendente de novo") << QStringList{"CODIGO", "CODIGO", "CODIGO"} << "CODIGO"
                                                             << ""
                                                             << "CODIGO=azul" << QList<int>{2, 1, 3};
        // Order is not checked: IDs 2 and 3 tie on NOME "ana", so their relative order is not
        // fixed by the index.
        QTest::newRow("outra coluna começa nova ordem") << QStringList{"CODIGO", "CODIGO", "NOME"} << "NOME"
                                                        << ""
                                                        << "NOME=azul" << QList<int>{};
        QTest::newRow("Shift sem ordem é ordem simples") << QStringList{"+CODIGO"} << "CODIGO"
                                                         << ""
                                                         << "CODIGO=azul" << QList<int>{2, 1, 3};
        // NOME then CODIGO ascending: ana/a(2), ana/c(3), Beto(1).
        QTest::newRow("Shift acrescenta chave") << QStringList{"NOME", "+CODIGO"} << "NOME;CODIGO"
                                                << ""
                                                << "CODIGO=azul,NOME=azul" << QList<int>{2, 3, 1};
        // NOME ascending, CODIGO descending: ana/c(3), ana/a(2), Beto(1).
        QTest::newRow("Shift em chave ascendente a faz descendente")
            << QStringList{"NOME", "+CODIGO", "+CODIGO"} << "NOME;CODIGO"
            << "CODIGO"
            << "CODIGO=vermelho,NOME=azul" << QList<int>{3, 2, 1};
        QTest::newRow("terceiro Shift volta a ascendente, chaves na mesma ordem")
            << QStringList{"NOME", "+CODIGO", "+CODIGO", "+CODIGO"} << "NOME;CODIGO"
            << ""
            << "CODIGO=azul,NOME=azul" << QList<int>{2, 3, 1};
        // NOME descending, CODIGO ascending: Beto(1), ana/a(2), ana/c(3).
        QTest::newRow("chave descendente mantida ao acrescentar outra")
            << QStringList{"NOME", "NOME", "+CODIGO"} << "NOME;CODIGO"
            << "NOME"
            << "CODIGO=azul,NOME=vermelho" << QList<int>{1, 2, 3};
        // CODIGO is a substring of PRODUTO_CODIGO. These two rows check that the descending list
        // "PRODUTO_CODIGO" does not make CODIGO count as descending too. PRODUTO_CODIGO descending
        // ignoring case is Z2(1), z1(2), Y(3).
        QTest::newRow("CODIGO não está entre PRODUTO_CODIGO")
            << QStringList{"PRODUTO_CODIGO", "PRODUTO_CODIGO", "+CODIGO"} << "PRODUTO_CODIGO;CODIGO"
            << "PRODUTO_CODIGO"
            << "CODIGO=azul,PRODUTO_CODIGO=vermelho" << QList<int>{1, 2, 3};
        QTest::newRow("CODIGO não está entre os descendentes PRODUTO_CODIGO")
            << QStringList{"PRODUTO_CODIGO", "PRODUTO_CODIGO", "+CODIGO", "+CODIGO"} << "PRODUTO_CODIGO;CODIGO"
            << "PRODUTO_CODIGO;CODIGO"
            << "CODIGO=vermelho,PRODUTO_CODIGO=vermelho" << QList<int>{1, 2, 3};
        // A plain click on a column that is already a key drops the other keys. That key then
        // flips, as a single-key sort would, from ascending to descending.
        QTest::newRow("clique sem Shift numa chave azul: só ela, descendente")
            << QStringList{"NOME", "+CODIGO", "CODIGO"} << "CODIGO"
            << "CODIGO"
            << "CODIGO=vermelho" << QList<int>{3, 1, 2};
    }

    void ordenacao()
    {
        QFETCH(QStringList, cliques);
        QFETCH(QString, campos);
        QFETCH(QString, descendentes);
        QFETCH(QString, coresEsperadas);
        QFETCH(QList<int>, ordem);

        auto rs = conjunto();
        TMDBGrid g;
        PromptTeste prompt;
        g.setPrompt(&prompt);
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // recNo 1 is ID 2; its bookmark is compared after the clicks to prove the sort kept the
        // same record current.
        rs->setRecNo(1);
        const RecordSet::Bookmark atual = rs->bookmark();

        for (const QString &clique : cliques) {
            const bool shift = clique.startsWith(u'+');
            clicarTitulo(g, shift ? clique.mid(1) : clique, shift ? Qt::ShiftModifier : Qt::NoModifier);
        }

        const IndexDef d = indice(*rs);
        QCOMPARE(rs->indexName(), QStringLiteral("INDEX"));
        QCOMPARE(d.fields, campos);
        QCOMPARE(d.descFields, descendentes);
        // Every sort key is expected to be case-insensitive, so caseInsFields always equals the
        // full field list.
        QCOMPARE(d.caseInsFields, campos);
        QCOMPARE(cores(g), coresEsperadas);
        if (!ordem.isEmpty()) {
            QCOMPARE(ids(*rs), ordem);
        }
        // A title click neither moves the current record nor selects the column.
        QCOMPARE(rs->bookmark(), atual);
        // The grid's current row must follow the record's new position after sorting.
        QCOMPARE(g.currentIndex().row(), rs->recNo());
        for (const QModelIndex &i : g.selectionModel()->selectedIndexes()) {
            QCOMPARE(i, g.currentIndex());
        }
        // Sorting must not raise any message.
        QVERIFY(prompt.chamadas.isEmpty());
    }

    // The titles are drawn in their key's colour.
    void corDoTituloDesenhada()
    {
        auto rs = conjunto();
        TMDBGrid g;
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        clicarTitulo(g, QStringLiteral("NOME"));
        // Two clicks make NOME a descending (red) key, and Shift+CODIGO adds an ascending (blue)
        // key.
        clicarTitulo(g, QStringLiteral("NOME"));
        clicarTitulo(g, QStringLiteral("CODIGO"), Qt::ShiftModifier);

        QHeaderView *h = g.horizontalHeader();
        // The grab is converted to RGB32 so that pixel() returns plain RGB values whatever format
        // the grab uses.
        const QImage img = h->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Text is antialiased: look for a pixel clearly of the colour.
        const auto tem = [&](const QString &campo, QRgb cor) {
            const int c = g.colunaDoCampo(campo);
            const int x0 = h->sectionViewportPosition(c);
            for (int x = x0; x < x0 + h->sectionSize(c); ++x) {
                for (int y = 0; y < img.height(); ++y) {
                    const QRgb p = img.pixel(x, y);
                    // A channel wanted at 255 must be above 180 and one wanted at 0 below 70.
                    // Example: an antialiased red pixel (200, 40, 30) matches red but not blue.
                    const auto perto = [](int a, int b) { return b == 255 ? a > 180 : a < 70; };
                    if (perto(qRed(p), qRed(cor)) && perto(qGreen(p), qGreen(cor)) && perto(qBlue(p), qBlue(cor))) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(tem(QStringLiteral("NOME"), qRgb(255, 0, 0)));
        QVERIFY(!tem(QStringLiteral("NOME"), qRgb(0, 0, 255)));
        QVERIFY(tem(QStringLiteral("CODIGO"), qRgb(0, 0, 255)));
        // ORIGEM is not a key, so neither key colour may appear in its title.
        QVERIFY(!tem(QStringLiteral("ORIGEM"), qRgb(0, 0, 255)));
        QVERIFY(!tem(QStringLiteral("ORIGEM"), qRgb(255, 0, 0)));
    }

    // A title named after the grid was bound ("Edição Código") widens a
    // column nobody resized when the grid shows; a width given is kept.
    void tituloNomeadoDepoisAlargaAColuna()
    {
        auto rs = conjunto();
        TMDBGrid g;
        g.setRecordSet(rs.get());
        const int nome = g.colunaDoCampo(QStringLiteral("NOME"));
        // An explicit width; it must survive both the first show and the model reset.
        g.setLarguraColuna(nome, 33);
        const QString titulo = QStringLiteral("Edição Código do Produto");
        // The labels change after setRecordSet, so the width must come from the labels as they are
        // when the grid shows, not from those at binding.
        rs->fieldByName(QStringLiteral("CODIGO")).displayLabel = titulo;
        rs->fieldByName(QStringLiteral("NOME")).displayLabel = titulo;
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // The rendered width of the new title in the header font; the CODIGO column must be
        // strictly wider.
        const int texto = g.horizontalHeader()->fontMetrics().horizontalAdvance(titulo);
        QVERIFY2(g.larguraColuna(g.colunaDoCampo(QStringLiteral("CODIGO"))) > texto,
                 qPrintable(QString::number(g.larguraColuna(g.colunaDoCampo(QStringLiteral("CODIGO"))))));
        QCOMPARE(g.larguraColuna(nome), 33);
        clicarTitulo(g, QStringLiteral("ID")); // sorting resets the model
        QVERIFY(g.larguraColuna(g.colunaDoCampo(QStringLiteral("CODIGO"))) > texto);
        QCOMPARE(g.larguraColuna(nome), 33);
    }

    // The rows are sorted by TIPO descending (posting a changed row would
    // move it) and the current record is ID 3 (TIPO "A").
    void alterarTodos_data()
    {
        // The modifiers and extra keys held while clicking the title named in clicada.
        QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QString>("clicada");
        // Text put on the clipboard before the click. For Ctrl+V it names the source column by
        // position, and "5" is ORIGEM's place among ID, CODIGO, PRODUTO_CODIGO, NOME, TIPO,
        // ORIGEM.
        QTest::addColumn<QString>("areaTransferencia");
        QTest::addColumn<QStringList>("origens"); // ORIGEM of IDs 1, 2, 3
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QStringList>("tipos"); // TIPO of IDs 1, 2, 3 afterwards

        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto ctrlAlt = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
        // The expected confirmation text: the target column's label, then the source column's
        // label (Ctrl+V) or the current row's value (Ctrl+Alt).
        const QString colar = QStringLiteral("Alterar a coluna Tipo = Origem em todas as linhas.\r\rContinuar?");
        const QStringList origens{"A", "lixo", "A"};

        // ORIGEM A, lixo, A goes through the TIPO rule: ID 1 becomes A, "lixo" is ignored so ID 2
        // stays B, and ID 3 stays A.
        QTest::newRow("Ctrl+V copia a coluna pela regra, que ignora texto ruim")
            << ctrl << QList<int>{Qt::Key_V} << Tipo << "5" << origens << int(Prompt::Ok) << colar << ""
            << QStringList{"A", "B", "A"};
        QTest::newRow("Ctrl+F7 vale como Ctrl+V") << ctrl << QList<int>{Qt::Key_F7} << Tipo << "5" << origens
                                                  << int(Prompt::Ok) << colar << "" << QStringList{"A", "B", "A"};
        QTest::newRow("Ctrl+V cancelado") << ctrl << QList<int>{Qt::Key_V} << Tipo << "5" << origens << int(Prompt::Cancelar)
                                          << colar << "" << QStringList{"B", "B", "A"};
        // A clipboard without a number brings no question and no error, and nothing changes.
        QTest::newRow("Ctrl+V sem número na área de transferência")
            << ctrl << QList<int>{Qt::Key_V} << Tipo << "ORIGEM" << origens << int(Prompt::Ok) << ""
            << "" << QStringList{"B", "B", "A"};
        QTest::newRow("Ctrl+V com coluna inexistente")
            << ctrl << QList<int>{Qt::Key_V} << Tipo << "9" << origens << int(Prompt::Ok) << ""
            << "Índice da lista fora dos limites (9)." << QStringList{"B", "B", "A"};
        // ID 1 takes A, ID 2's "X" throws and the error is shown, and ID 3 is not reached, so it
        // keeps A instead of taking B.
        QTest::newRow("regra recusa: para na linha, as anteriores ficam")
            << ctrl << QList<int>{Qt::Key_V} << Tipo << "5" << QStringList{"A", "X", "B"} << int(Prompt::Ok) << colar
            << "Tipo X recusado." << QStringList{"A", "B", "A"};
        QTest::newRow("Ctrl+Alt leva o valor da linha atual a todas")
            << ctrlAlt << QList<int>{} << Tipo << "" << origens << int(Prompt::Ok)
            << "Alterar a coluna Tipo = A em todas as linhas.\r\rContinuar?"
            << "" << QStringList{"A", "A", "A"};
        QTest::newRow("Ctrl+Alt cancelado") << ctrlAlt << QList<int>{} << Tipo << "" << origens << int(Prompt::Cancelar)
                                            << "Alterar a coluna Tipo = A em todas as linhas.\r\rContinuar?"
                                            << "" << QStringList{"B", "B", "A"};
        // ID 3's ORIGEM is null, so the question shows an empty value. TIPO is unchanged, and
        // every ORIGEM is expected to be empty afterwards.
        QTest::newRow("Ctrl+Alt com valor nulo pergunta vazio")
            << ctrlAlt << QList<int>{} << Origem << "" << QStringList{"A", "B", ""} << int(Prompt::Ok)
            << "Alterar a coluna Origem =  em todas as linhas.\r\rContinuar?"
            << "" << QStringList{"B", "B", "A"};
    }

    void alterarTodos()
    {
        QFETCH(Qt::KeyboardModifiers, modificadores);
        QFETCH(QList<int>, teclas);
        QFETCH(QString, clicada);
        QFETCH(QString, areaTransferencia);
        QFETCH(QStringList, origens);
        QFETCH(int, resposta);
        QFETCH(QString, pergunta);
        QFETCH(QString, erro);
        QFETCH(QStringList, tipos);

        auto rs = conjunto();
        const int origem = rs->findField(Origem)->index();
        // Rows are still unsorted here, so recNo i is ID i+1 and origens maps directly to IDs 1,
        // 2, 3. An empty entry is stored as a null QVariant.
        for (int i = 0; i < 3; ++i) {
            rs->setRecNo(i);
            rs->edit();
            rs->field(origem).setValue(origens[i].isEmpty() ? QVariant() : QVariant(origens[i]));
            rs->post();
        }
        TMDBGrid g;
        PromptTeste prompt;
        prompt.resposta = resposta;
        g.setPrompt(&prompt);
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Two clicks sort TIPO descending, so a posted change to TIPO would move the row; the
        // checks below expect the sort and the position restored.
        clicarTitulo(g, Tipo);
        clicarTitulo(g, Tipo);
        // The current record becomes ID 3 (TIPO "A"), whose value Ctrl+Alt spreads.
        QVERIFY(rs->locate(QStringLiteral("ID"), {3}));
        const RecordSet::Bookmark atual = rs->bookmark();

        QGuiApplication::clipboard()->setText(areaTransferencia);
        clicarTitulo(g, clicada, modificadores, teclas);

        QStringList perguntas;
        QStringList erros;
        for (const auto &c : std::as_const(prompt.chamadas)) {
            if (c.titulo == QStringLiteral("Alterar Todos")) {
                QCOMPARE(c.icone, Prompt::Icone::Pergunta);
                QCOMPARE(c.botoes, int(Prompt::Ok | Prompt::Cancelar));
                perguntas << c.texto;
            } else {
                erros << c.texto;
            }
        }
        QCOMPARE(perguntas, pergunta.isEmpty() ? QStringList() : QStringList{pergunta});
        QCOMPARE(erros, erro.isEmpty() ? QStringList() : QStringList{erro});
        QStringList agora;
        for (int id = 1; id <= 3; ++id) {
            // Read by ID rather than position, because the re-sort may have reordered rows.
            agora << valorDoId(*rs, id, Tipo);
        }
        QCOMPARE(agora, tipos);
        // Only a confirmed Ctrl+Alt on ORIGEM copies ID 3's null, which reads back as an empty
        // string.
        if (clicada == Origem && resposta == Prompt::Ok) {
            for (int id = 1; id <= 3; ++id) {
                QCOMPARE(valorDoId(*rs, id, Origem), QString());
            }
        }

        // The sort, the screen updates and the current record are back, also after a failure.
        QCOMPARE(rs->state(), DataState::Browse);
        // Screen updates must be enabled again even when the rule threw partway through.
        QVERIFY(!rs->controlsDisabled());
        QCOMPARE(rs->indexName(), QStringLiteral("INDEX"));
        QCOMPARE(indice(*rs).descFields, Tipo);
        QCOMPARE(cores(g), QStringLiteral("TIPO=vermelho"));
        QCOMPARE(rs->bookmark(), atual);
        const int tipo = rs->findField(Tipo)->index();
        // Each adjacent pair must be non-increasing, which proves the TIPO descending index is in
        // force after the changes.
        for (int i = 1; i < rs->recordCount(); ++i) {
            QVERIFY(rs->valueAt(i - 1, tipo).toString() >= rs->valueAt(i, tipo).toString());
        }
        // The grid shows the rows as they are now.
        const int coluna = g.colunaDoCampo(Tipo);
        QCOMPARE(g.model()->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // The model must show the record set's current values row by row, so it was refreshed
            // after the bulk change.
            QCOMPARE(g.model()->index(i, coluna).data().toString(), rs->valueAt(i, tipo).toString());
        }
        QCOMPARE(g.currentIndex().row(), rs->recNo());
    }

    void ctrlCCopiaAPosicaoDaColuna_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("C") << int(Qt::Key_C);
        // The keypad 3 is given as one int, the key code combined with KeypadModifier, which is
        // how the grid's key query receives it in this case.
        QTest::newRow("3 do teclado numérico") << int(Qt::Key_3 | Qt::KeypadModifier);
    }

    void ctrlCCopiaAPosicaoDaColuna()
    {
        QFETCH(int, tecla);
        auto rs = conjunto();
        TMDBGrid g;
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // ORIGEM moves to visual position 1, so the copied text is its position, not its field
        // index 5.
        g.moverColuna(g.colunaDoCampo(Origem), 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("nada"));
        clicarTitulo(g, Origem, Qt::ControlModifier, {tecla});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1"));
        // The Ctrl+key click must not start a sort.
        QVERIFY(rs->indexName().isEmpty()); // no sort
    }

    // Esc hides the clicked column; a hidden, moved or resized column
    // stays so when the rows are sorted (the model is reset).
    void escEscondeAColuna()
    {
        auto rs = conjunto();
        TMDBGrid g;
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const int nome = g.colunaDoCampo(QStringLiteral("NOME"));
        // Widths and a move set before hiding, to check that a model reset after sorting keeps all
        // of them.
        g.setLarguraColuna(nome, 77);
        g.setLarguraColuna(g.colunaDoCampo(QStringLiteral("CODIGO")), 55);
        g.moverColuna(g.colunaDoCampo(Origem), 0);

        // Esc is only held during the click; it reaches the grid through the teclado replacement.
        clicarTitulo(g, QStringLiteral("NOME"), {}, {Qt::Key_Escape});
        QVERIFY(!g.colunaVisivel(nome));
        QVERIFY(g.horizontalHeader()->isSectionHidden(nome));
        QVERIFY(rs->indexName().isEmpty()); // Esc does not sort

        clicarTitulo(g, QStringLiteral("CODIGO"));
        QCOMPARE(rs->indexName(), QStringLiteral("INDEX"));
        // The layout is groups of four: position, field, width, and a flag that is 0 for a hidden
        // column (NOME) and -1 for a visible one. Only the widths the test did not set are read
        // back from the grid.
        QCOMPARE(g.layout(),
                 QStringLiteral("0;ORIGEM;%1;-1;1;ID;%2;-1;2;CODIGO;55;-1;3;PRODUTO_CODIGO;%3;-1;4;NOME;77;0;5;TIPO;%4;-1;")
                     .arg(g.larguraColuna(g.colunaDoCampo(Origem)))
                     .arg(g.larguraColuna(g.colunaDoCampo(QStringLiteral("ID"))))
                     .arg(g.larguraColuna(g.colunaDoCampo(QStringLiteral("PRODUTO_CODIGO"))))
                     .arg(g.larguraColuna(g.colunaDoCampo(Tipo))));
        QVERIFY(g.horizontalHeader()->isSectionHidden(g.colunaDoCampo(QStringLiteral("NOME"))));

        g.setColunaVisivel(g.colunaDoCampo(QStringLiteral("NOME")), true);
        // The hidden column kept its width of 77, so showing it again restores that width.
        QCOMPARE(g.horizontalHeader()->sectionSize(g.colunaDoCampo(QStringLiteral("NOME"))), 77);
    }

    // Alt+click saves the layout under the window's and grid's names; the
    // grid of a new window reads it when it takes the focus; Ctrl+click
    // deletes it.
    void layoutGravadoELido()
    {
        // The layout expected after the three widths are set and NOME (column 1) is hidden.
        const QString esperado = QStringLiteral("0;CODIGO;64;-1;1;NOME;80;0;2;ATIVO;40;-1;");
        const QString chave = QStringLiteral("Grade/fEdicao.dbgCadastro");
        auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsTeste"));
        for (const char *nome : {"CODIGO", "NOME", "ATIVO"}) {
            rs->addField(QString::fromLatin1(nome), FieldType::String, 10);
        }
        rs->createDataSet();

        {
            QWidget janela;
            janela.setObjectName(QStringLiteral("fEdicao"));
            auto *g = new TMDBGrid(&janela);
            g->setObjectName(QStringLiteral("dbgCadastro"));
            g->setRecordSet(rs.get());
            g->resize(600, 200);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            g->setLarguraColuna(0, 64);
            g->setLarguraColuna(1, 80);
            g->setLarguraColuna(2, 40);
            g->setColunaVisivel(1, false);
            clicarTitulo(*g, QStringLiteral("ATIVO"), Qt::AltModifier);
            QCOMPARE(configuracoes().value(chave).toString(), esperado);
        }

        // A different saved layout, with ATIVO first and width 41, so that it can be told apart
        // from the grid's own default.
        configuracoes().setValue(chave, QStringLiteral("0;ATIVO;41;-1;1;CODIGO;64;-1;2;NOME;80;0;"));
        QWidget janela;
        janela.setObjectName(QStringLiteral("fEdicao"));
        auto *outro = new QLineEdit(&janela);
        auto *g = new TMDBGrid(&janela);
        g->setObjectName(QStringLiteral("dbgCadastro"));
        g->setRecordSet(rs.get());
        g->setGeometry(0, 30, 600, 200);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // Before the grid has focus it still shows the default layout, with all three columns at
        // the same width.
        outro->setFocus();
        QCOMPARE(g->layout(), QStringLiteral("0;CODIGO;%1;-1;1;NOME;%1;-1;2;ATIVO;%1;-1;").arg(g->larguraColuna(0)));
        g->setFocus();
        // Focus may arrive asynchronously, so it is polled before the layout is compared.
        QTRY_VERIFY(g->hasFocus());
        QCOMPARE(g->layout(), QStringLiteral("0;ATIVO;41;-1;1;CODIGO;64;-1;2;NOME;80;0;"));

        // Ctrl+click on a title removes the saved key.
        clicarTitulo(*g, QStringLiteral("ATIVO"), Qt::ControlModifier);
        QVERIFY(!configuracoes().contains(chave));
        QVERIFY(rs->indexName().isEmpty()); // Ctrl alone does not sort
    }

    // Design: CODIGO, NOME, ATIVO, each 50 pixels wide and visible.
    void layoutLido_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<bool>("mantido");

        // A saved field the grid lacks is skipped, and the next entry is still read.
        QTest::newRow("campo que a grade não tem é pulado") << "0;ATIVO;40;-1;1;SUMIU;30;-1;2;CODIGO;70;-1;"
                                                            << "0;ATIVO;40;-1;1;NOME;50;-1;2;CODIGO;70;-1;" << true;
        // Only ATIVO is given, so CODIGO and NOME keep their design widths and move after it.
        QTest::newRow("menos colunas gravadas: o resto fica como está")
            << "0;ATIVO;33;1;"
            << "0;ATIVO;33;0;1;CODIGO;50;-1;2;NOME;50;-1;" << true;
        QTest::newRow("lê só tantas colunas quantas a grade tem")
            << "0;NOME;20;-1;1;ATIVO;21;-1;2;CODIGO;22;-1;3;OUTRO;lixo;-1;"
            << "0;NOME;20;-1;1;ATIVO;21;-1;2;CODIGO;22;-1;" << true;
        // A bad entry removes the key (mantido false), but the entries read before it stay
        // applied: ATIVO moves first with width 41.
        QTest::newRow("posição que não é número apaga; as já lidas ficam")
            << "0;ATIVO;41;-1;x;CODIGO;70;-1;"
            << "0;ATIVO;41;-1;1;CODIGO;50;-1;2;NOME;50;-1;" << false;
        QTest::newRow("largura que não é número apaga") << "0;CODIGO;abc;-1;"
                                                        << "0;CODIGO;50;-1;1;NOME;50;-1;2;ATIVO;50;-1;" << false;
        // CODIGO moves to position 2. NOME's position 7 is outside the grid, so the key is
        // removed, yet NOME keeps width 30 and stays hidden.
        QTest::newRow("posição fora da grade apaga; a coluna fica com largura e visibilidade")
            << "2;CODIGO;64;-1;7;NOME;30;0;"
            << "0;NOME;30;0;1;ATIVO;50;-1;2;CODIGO;64;-1;" << false;
        QTest::newRow("valor ilegível apaga") << "lixo"
                                              << "0;CODIGO;50;-1;1;NOME;50;-1;2;ATIVO;50;-1;" << false;
    }

    void layoutLido()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, resultado);
        QFETCH(bool, mantido);

        const QString chave = QStringLiteral("Grade/fLista.dbgLista");
        auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsTeste"));
        for (const char *nome : {"CODIGO", "NOME", "ATIVO"}) {
            rs->addField(QString::fromLatin1(nome), FieldType::String, 10);
        }
        rs->createDataSet();
        QWidget janela;
        janela.setObjectName(QStringLiteral("fLista"));
        // The grid is never shown; carregarLayout is called directly, so the reading does not
        // depend on focus.
        auto *g = new TMDBGrid(&janela);
        g->setObjectName(QStringLiteral("dbgLista"));
        PromptTeste prompt;
        g->setPrompt(&prompt);
        g->setRecordSet(rs.get());
        for (int c = 0; c < 3; ++c) {
            g->setLarguraColuna(c, 50);
        }
        // Written after the design widths are set, so the grid's defaults are 50 before the saved
        // text applies.
        configuracoes().setValue(chave, gravado);

        g->carregarLayout();

        QCOMPARE(g->layout(), resultado);
        // Whether the saved key survives the read: true only when every entry was usable.
        QCOMPARE(configuracoes().contains(chave), mantido);
        // An unreadable layout is dropped without any message.
        QVERIFY(prompt.chamadas.isEmpty());
    }

    // The current row's other cells are light blue; the window's own
    // drawing runs after the grid's; clicking a cell moves the record.
    // A field with fixed choices is edited with a drop-down, and the choice
    // goes through the field's rule like typed text.
    void listaDeEscolhas()
    {
        auto rs = conjunto();
        Field &tipo = rs->fieldByName(Tipo);
        tipo.pickList = {QStringLiteral("A"), QStringLiteral("B")};
        TMDBGrid g;
        g.setRecordSet(rs.get());
        const QModelIndex cell = g.model()->index(0, g.colunaDoCampo(tipo.name()));
        QStyleOptionViewItem option;
        // The editor is built from the delegate directly, without opening it in the view, so the
        // test does not depend on edit triggers.
        QWidget *editor = g.itemDelegate()->createEditor(g.viewport(), option, cell);
        auto *combo = qobject_cast<QComboBox *>(editor);
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        g.itemDelegate()->setEditorData(combo, cell);
        // Row 0 is ID 1, whose TIPO is "B", so the combo starts on its second entry.
        QCOMPARE(combo->currentText(), QStringLiteral("B"));
        combo->setCurrentIndex(0);
        // Choosing "A" writes through the field, so the onSetText rule accepts it as if typed.
        g.itemDelegate()->setModelData(combo, g.model(), cell);
        QCOMPARE(rs->valueAt(0, tipo.index()).toString(), QStringLiteral("A"));
        delete editor;
        // A field without choices keeps the plain editor.
        const QModelIndex nome = g.model()->index(0, g.colunaDoCampo(QStringLiteral("NOME")));
        QWidget *plain = g.itemDelegate()->createEditor(g.viewport(), option, nome);
        QVERIFY(!qobject_cast<QComboBox *>(plain));
        delete plain;
    }

    void linhaAtualEDesenhoDaJanela()
    {
        auto rs = conjunto();
        TMDBGrid g;
        g.setRecordSet(rs.get());
        g.resize(900, 200);
        // Counts calls to the window's drawing callback, to prove the grid calls it at all.
        int chamadas = 0;
        g.setDesenhoCelula([&](QPainter *p, const QStyleOptionViewItem &opcao, const QModelIndex &indice) {
            ++chamadas;
            if (indice.row() == 0) {
                // A green 4x4 square at (1,1) inside each row-0 cell. It survives in the grab only
                // if the callback paints after the grid's own drawing.
                p->fillRect(QRect(opcao.rect.topLeft() + QPoint(1, 1), QSize(4, 4)), QColor(0, 255, 0));
            }
        });
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Moving the record must move the grid's current row with it.
        rs->setRecNo(1);
        QCOMPARE(g.currentIndex().row(), 1);

        const auto pixel = [&](int linha, const QString &campo, int dx) {
            const QImage img = g.viewport()->grab().toImage();
            const int c = g.colunaDoCampo(campo);
            // A negative dx counts from the cell's right edge. -4 samples 4 pixels inside the
            // right border, at mid height, away from the text.
            const int x = g.columnViewportPosition(c) + (dx >= 0 ? dx : g.columnWidth(c) + dx);
            // The alpha byte is masked off so that only RGB is compared.
            return img.pixelColor(x, g.rowViewportPosition(linha) + g.rowHeight(linha) / 2).rgb() & 0xFFFFFF;
        };
        const QRgb azul = qRgb(173, 216, 230) & 0xFFFFFF;
        QCOMPARE(pixel(1, QStringLiteral("NOME"), -4), azul);
        QCOMPARE(pixel(1, QStringLiteral("TIPO"), -4), azul);
        // The current cell itself is drawn differently, not in the row's light blue.
        QVERIFY(pixel(1, campoAtual(g), -4) != azul); // the current cell
        QVERIFY(pixel(2, QStringLiteral("NOME"), -4) != azul);
        QVERIFY(pixel(0, QStringLiteral("NOME"), -4) != azul);
        QVERIFY(chamadas > 0);
        {
            const QImage img = g.viewport()->grab().toImage();
            const int c = g.colunaDoCampo(QStringLiteral("NOME"));
            // (2, 2) lies inside the green square drawn at (1, 1) with size 4.
            QCOMPARE(img.pixelColor(g.columnViewportPosition(c) + 2, g.rowViewportPosition(0) + 2), QColor(0, 255, 0));
        }

        const int nome = g.colunaDoCampo(QStringLiteral("NOME"));
        // A click near the top-left of row 2's NOME cell.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                          QPoint(g.columnViewportPosition(nome) + 5, g.rowViewportPosition(2) + 3));
        // The click moves the record, and the light blue follows to the new row.
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(pixel(2, QStringLiteral("TIPO"), -4), azul);
        QVERIFY(pixel(1, QStringLiteral("TIPO"), -4) != azul);
    }

private:
    // Assumes the current column maps to a field; campoDaColuna's result is dereferenced without a
    // check.
    static QString campoAtual(const TMDBGrid &g) { return g.campoDaColuna(g.currentIndex().column())->name(); }
};

QTEST_MAIN(TstMDBGrid)
#include "tst_mdbgrid.moc"
