/*
 * Qt Test suite that checks how record sets are exported to text and to the program's own files,
 * and how text files are staged and imported back. Export goes through Exportar. Import runs in
 * stages: LerLinhas decodes lines, PrepararImportacao shapes a staging set after the target,
 * CarregarImportacao fills it, and AcrescentarImportados appends its rows to the target.
 * TfImportar previews the staged rows, and ImportarArquivo runs the whole flow. All files live in
 * a temporary directory owned by the test object, and several cases reuse the same file names. The
 * last case makes a round trip through a test database.
 */
#include "TestDb.h"

#include "data/ModuloDados.h"
#include "data/Exportar.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetFile.h"
#include "dataset/RecordSetModel.h"
#include "forms/Importar.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Registers FormatoExportar as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FormatoExportar)

namespace {

// Returns the marker "<missing>" when the file cannot be opened. A file that was never written
// therefore fails a comparison instead of matching an expected empty QByteArray, as in
// emptyListGivesEmptyFile.
QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

// Truncates on open because cases reuse names such as linhas.txt and conversao.csv, and bytes left
// by an earlier case must not remain.
void escrever(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// A record set with one field of every exported kind and a memo that is not
// exported.
void definir(RecordSet &rs)
{
    // Size 8 sets the text width of this column. "Açaí" is four characters, so it is padded with
    // four spaces in both the CSV and the TXT expectation.
    rs.addField(QStringLiteral("NOME"), FieldType::String, 8).displayLabel = QStringLiteral("Nome");
    rs.addField(QStringLiteral("QTD"), FieldType::Integer).displayLabel = QStringLiteral("Qtd");
    rs.addField(QStringLiteral("PRECO"), FieldType::Currency).displayLabel = QStringLiteral("Preço");
    rs.addField(QStringLiteral("PESO"), FieldType::Float).displayLabel = QStringLiteral("Peso");
    rs.addField(QStringLiteral("DATA"), FieldType::Date).displayLabel = QStringLiteral("Data");
    rs.addField(QStringLiteral("HORA"), FieldType::Time).displayLabel = QStringLiteral("Hora");
    rs.addField(QStringLiteral("MOMENTO"), FieldType::DateTime).displayLabel = QStringLiteral("Momento");
    rs.addField(QStringLiteral("ATIVO"), FieldType::Boolean).displayLabel = QStringLiteral("Ativo");
    rs.addField(QStringLiteral("OBS"), FieldType::Memo).displayLabel = QStringLiteral("Obs");
    // Fields must all be added before createDataSet.
    rs.createDataSet();
}

// Adds two rows. The second sets only NOME, so the expected files show how null values are
// written: blank padding for integer, date and time, 0,00 for currency and float, and nothing for
// boolean.
void preencher(RecordSet &rs)
{
    rs.append();
    rs.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Açaí"));
    rs.fieldByName(QStringLiteral("QTD")).setValue(-42);
    // Currency::parse takes a dot as the decimal separator here, and its result is dereferenced.
    rs.fieldByName(QStringLiteral("PRECO")).setValue(QVariant::fromValue(*Currency::parse(u"1234.5")));
    rs.fieldByName(QStringLiteral("PESO")).setValue(2.675);
    rs.fieldByName(QStringLiteral("DATA")).setValue(QDate(2026, 3, 5));
    rs.fieldByName(QStringLiteral("HORA")).setValue(QTime(8, 9, 10));
    rs.fieldByName(QStringLiteral("MOMENTO")).setValue(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10)));
    rs.fieldByName(QStringLiteral("ATIVO")).setValue(true);
    rs.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("not in text files"));
    rs.post();
    rs.append();
    rs.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Revistas"));
    rs.post();
}

} // namespace

// Each private slot is one test case. Slots ending in _data supply the rows for the slot of the
// same name.
class TstExportar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Builds a path inside m_dir, which lives as long as the test object and is shared by every
    // case.
    QString caminho(const QString &nome) const { return m_dir.filePath(nome); }

private slots:
    // Expected bytes are Windows-1252 with CRLF breaks, and every value, the last included, is
    // followed by the separator. The separator is ';' for CSV and a space for TXT, and TXT columns
    // also use fixed widths: 10 for integer, 20 for currency and float, 10 for date, 8 for time,
    // 19 for date-time. The literals are split after \x escapes because a following 'a' would
    // otherwise be read as another hex digit. The header lists Obs, but the rows carry no memo
    // value.
    void textFilesByteForByte_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("esperado");
        // Windows-1252 bytes: "ç" E7, "í" ED.
        QTest::newRow("csv") << QStringLiteral("lista.csv")
                             << QByteArray("Nome;Qtd;Pre\xE7"
                                           "o;Peso;Data;Hora;Momento;Ativo;Obs;\r\n"
                                           "A\xE7"
                                           "a\xED"
                                           "    ;       -42;             1234,50;                2,68;"
                                           "05/03/2026;08:09:10;05/03/2026 08:09:10;S;\r\n"
                                           "Revistas;          ;                0,00;                0,00;"
                                           "          ;        ;                   ;;\r\n");
        // The upper-case extension still selects the TXT layout.
        QTest::newRow("txt") << QStringLiteral("lista.TXT")
                             << QByteArray("Nome Qtd Pre\xE7"
                                           "o Peso Data Hora Momento Ativo Obs \r\n"
                                           "A\xE7"
                                           "a\xED"
                                           "            -42              1234,50                 2,68 "
                                           "05/03/2026 08:09:10 05/03/2026 08:09:10 S \r\n"
                                           "Revistas                            0,00                 0,00 "
                                           "                                         \r\n");
    }

    // The format is chosen from the file extension alone. PESO 2.675 is expected as "2,68", with
    // two decimals and a comma.
    void textFilesByteForByte()
    {
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, esperado);
        RecordSet rs(QStringLiteral("cdsLista"));
        definir(rs);
        preencher(rs);
        rs.first();
        Exportar(rs, caminho(arquivo));
        QCOMPARE(ler(caminho(arquivo)), esperado);
        QVERIFY(rs.eof());
        // Exportar walks the rows itself. The test expects the cursor to be left at eof, with
        // recNo reporting 1.
        QCOMPARE(rs.recNo(), 1);
    }

    void emptyListGivesEmptyFile_data()
    {
        QTest::addColumn<FormatoExportar>("formato");
        QTest::newRow("csv") << FormatoExportar::Csv;
        QTest::newRow("txt") << FormatoExportar::Txt;
    }

    // No rows gives a zero-byte file, with no header line at all. The "old contents" written first
    // show that the file is truncated rather than left as it was. The .dat extension is not
    // recognised, so the explicit formato argument is what selects the writer.
    void emptyListGivesEmptyFile()
    {
        QFETCH(FormatoExportar, formato);
        RecordSet rs(QStringLiteral("cdsLista"));
        definir(rs);
        const QString arquivo = caminho(QStringLiteral("vazio.dat"));
        escrever(arquivo, "old contents");
        Exportar(rs, arquivo, formato);
        QCOMPARE(ler(arquivo), QByteArray());
    }

    // Without an explicit format, an extension not tied to a writer raises Erro.
    void unknownExtensionIsRefused()
    {
        RecordSet rs(QStringLiteral("cdsLista"));
        definir(rs);
        QVERIFY_THROWS_EXCEPTION(Erro, Exportar(rs, caminho(QStringLiteral("lista.doc"))));
    }

    void ownFilesMergeTheChangeLog_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("formato");
        QTest::newRow("xml") << QStringLiteral("lista.xml") << int(FormatoArquivo::Xml);
        QTest::newRow("cds") << QStringLiteral("lista.cds") << int(FormatoArquivo::Binario);
    }

    // Removing the first row leaves Revistas current. That row is then put into edit, and the edit
    // is still unposted when the export runs.
    void ownFilesMergeTheChangeLog()
    {
        QFETCH(QString, arquivo);
        QFETCH(int, formato);
        RecordSet rs(QStringLiteral("cdsLista"));
        definir(rs);
        preencher(rs);
        rs.first();
        rs.remove();
        rs.edit(); // a pending edit is posted with the rest
        rs.fieldByName(QStringLiteral("QTD")).setValue(7);
        QVERIFY(rs.changeCount() > 0);

        // For the XML and binary formats, exporting posts the pending edit and merges the change
        // log. This is why changeCount drops to 0 and the state returns to Browse.
        Exportar(rs, caminho(arquivo));
        QCOMPARE(rs.changeCount(), 0);
        QCOMPARE(rs.state(), DataState::Browse);

        // The reloaded file holds only the merged result: one row, with the edited QTD of 7 and no
        // pending changes.
        RecordSet lido(QStringLiteral("cdsLido"));
        CarregarRegistros(lido, caminho(arquivo), FormatoArquivo(formato));
        QCOMPARE(lido.recordCount(), 1);
        QCOMPARE(lido.changeCount(), 0);
        lido.first();
        QCOMPARE(lido.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Revistas"));
        QCOMPARE(lido.fieldByName(QStringLiteral("QTD")).asInteger(), 7);
    }

    // With no BOM, bytes are read as Windows-1252, where 0x80 is the euro sign. A UTF-8 or
    // UTF-16LE BOM switches the decoding and is dropped from the text. CR, LF and CRLF each end a
    // line. "\n\n" gives one empty line, but a final break adds no trailing empty line, and a last
    // line with no break is still returned.
    void linesByEncodingAndBreaks_data()
    {
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("windows-1252") << QByteArray("Pre\xE7"
                                                    "o;\r\n\x80 5;")
                                      << QStringList{QStringLiteral("Preço;"), QStringLiteral("€ 5;")};
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFPre\xC3\xA7o;\n") << QStringList{QStringLiteral("Preço;")};
        // The length 12 is given explicitly because the UTF-16 bytes contain NULs, where the plain
        // char* constructor would stop. That is 2 bytes of BOM plus five 2-byte characters.
        QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE"
                                                    "a\0;\0\r\0\n\0\xE7\0",
                                                    12)
                                      << QStringList{QStringLiteral("a;"), QStringLiteral("ç")};
        QTest::newRow("mixed breaks") << QByteArray("a\rb\n\nc\r\n")
                                      << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(),
                                                     QStringLiteral("c")};
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void linesByEncodingAndBreaks()
    {
        QFETCH(QByteArray, dados);
        QFETCH(QStringList, linhas);
        const QString arquivo = caminho(QStringLiteral("linhas.txt"));
        escrever(arquivo, dados);
        QCOMPARE(LerLinhas(arquivo), linhas);
    }

    // A file that does not exist raises Erro rather than giving an empty list.
    void missingFileIsAnError() { QVERIFY_THROWS_EXCEPTION(Erro, LerLinhas(caminho(QStringLiteral("nao-existe.csv")))); }

    // One field per case: the piece the line carries and the value staged.
    void conversionsAndFallbacks_data()
    {
        // The field type is stored as int for the same metatype reason as in
        // ownFilesMergeTheChangeLog_data.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QByteArray>("linha");
        QTest::addColumn<QVariant>("esperado");
        const auto t = [](FieldType f) { return int(f); };
        const QDate hoje = QDate::currentDate();
        const QVariant nulo;
        // Text is trimmed and decoded from Windows-1252, where \xE3 is "ã".
        QTest::newRow("text") << t(FieldType::String) << QByteArray(" Jo\xE3o ;") << QVariant(QStringLiteral("João"));
        QTest::newRow("text missing") << t(FieldType::String) << QByteArray(";") << nulo; // empty text is no value
        QTest::newRow("integer padded") << t(FieldType::Integer) << QByteArray("        42;") << QVariant(42);
        QTest::newRow("integer negative") << t(FieldType::Integer) << QByteArray("-7;") << QVariant(-7);
        // Integers accept leading padding and a sign. Any other character, including a decimal
        // comma, leaves the value null.
        QTest::newRow("integer bad") << t(FieldType::Integer) << QByteArray("4x;") << nulo;
        QTest::newRow("integer decimal") << t(FieldType::Integer) << QByteArray("4,5;") << nulo;
        QTest::newRow("large integer") << t(FieldType::LargeInt) << QByteArray("9000000000;")
                                       << QVariant(qlonglong(9000000000));
        // Only an exact upper-case "S" is true. Anything else, even "s" or "Sim", stages false
        // rather than null.
        QTest::newRow("boolean S") << t(FieldType::Boolean) << QByteArray("S;") << QVariant(true);
        QTest::newRow("boolean s") << t(FieldType::Boolean) << QByteArray("s;") << QVariant(false);
        QTest::newRow("boolean Sim") << t(FieldType::Boolean) << QByteArray("Sim;") << QVariant(false);
        QTest::newRow("currency") << t(FieldType::Currency) << QByteArray("   1234,56;")
                                  << QVariant::fromValue(*Currency::parse(u"1234.56"));
        QTest::newRow("currency negative") << t(FieldType::Currency) << QByteArray("-0,5;")
                                           << QVariant::fromValue(*Currency::parse(u"-0.5"));
        // Currency uses a comma as the decimal separator. Dot grouping or extra text does not give
        // null; it gives a zero Currency.
        QTest::newRow("currency grouped") << t(FieldType::Currency) << QByteArray("1.234,56;")
                                          << QVariant::fromValue(Currency());
        QTest::newRow("currency bad") << t(FieldType::Currency) << QByteArray("R$ 3;") << QVariant::fromValue(Currency());
        QTest::newRow("float") << t(FieldType::Float) << QByteArray("2,5;") << QVariant(2.5);
        // A float written with a dot stages 0.0 rather than 2.5.
        QTest::newRow("float dot") << t(FieldType::Float) << QByteArray("2.5;") << QVariant(0.0);
        QTest::newRow("date") << t(FieldType::Date) << QByteArray("05/03/2026;") << QVariant(QDate(2026, 3, 5));
        // Dates are read as dd/MM/yyyy. An impossible date or an empty one falls back to the day
        // the data rows were built.
        QTest::newRow("date invalid") << t(FieldType::Date) << QByteArray("31/02/2026;") << QVariant(hoje);
        QTest::newRow("date empty") << t(FieldType::Date) << QByteArray(";") << QVariant(hoje);
        QTest::newRow("time") << t(FieldType::Time) << QByteArray("08:09:10;") << QVariant(QTime(8, 9, 10));
        // "now" is a marker telling the test function to compare the result against the clock,
        // because an invalid time falls back to the current time.
        QTest::newRow("time invalid") << t(FieldType::Time) << QByteArray("25:00:00;") << QVariant(QStringLiteral("now"));
        // Date-time and memo fields are never converted and stay null.
        QTest::newRow("date and time") << t(FieldType::DateTime) << QByteArray("05/03/2026 08:09:10;") << nulo;
        QTest::newRow("memo") << t(FieldType::Memo) << QByteArray("texto;") << nulo;
    }

    void conversionsAndFallbacks()
    {
        QFETCH(int, tipo);
        QFETCH(QByteArray, linha);
        QFETCH(QVariant, esperado);
        RecordSet destino(QStringLiteral("cdsDestino"));
        // The size 10 matters only for the String rows; it is passed to every type.
        destino.addField(QStringLiteral("CAMPO"), FieldType(tipo), 10);
        destino.createDataSet();
        const QString arquivo = caminho(QStringLiteral("conversao.csv"));
        // The first line is a header and is not staged, which is why exactly one staged row is
        // expected.
        escrever(arquivo, "Campo;\r\n" + linha + "\r\n");

        RecordSet importar(QStringLiteral("cdsImportar"));
        // Gives the staging set the destination's fields, so field(0) is the staged CAMPO.
        PrepararImportacao(importar, destino);
        QCOMPARE(CarregarImportacao(importar, arquivo), 1);
        importar.first();
        const QVariant valor = importar.field(0).value();
        if (esperado == QVariant(QStringLiteral("now"))) {
            QVERIFY(valor.toTime().isValid());
            // The fallback time must be valid and within 5 seconds of the clock.
            QVERIFY(qAbs(valor.toTime().secsTo(QTime::currentTime())) < 5);
        } else {
            QCOMPARE(valor, esperado);
        }
    }

    // Checks which destination fields the file can fill. Server-filled fields are not copied: ID
    // comes from onNewRecord and CODIGO stays null. The read-only FIXO keeps the value onNewRecord
    // gives it. The calculated DOBRO is recomputed by onCalcFields rather than taken from the
    // file.
    void importSkipsLinesAndKeepsServerFields()
    {
        RecordSet destino(QStringLiteral("cdsDestino"));
        destino.addField(QStringLiteral("ID"), FieldType::Integer).serverFilled = true;
        destino.addField(QStringLiteral("CODIGO"), FieldType::Integer).serverFilled = true;
        destino.addField(QStringLiteral("NOME"), FieldType::String, 20);
        destino.addField(QStringLiteral("FIXO"), FieldType::String, 5).readOnly = true;
        destino.addField(QStringLiteral("PRECO"), FieldType::Currency);
        destino.addField(QStringLiteral("DATA"), FieldType::Date);
        destino.addField(QStringLiteral("DOBRO"), FieldType::Currency).calculated = true;
        destino.createDataSet();
        int novoId = 100;
        // Starting the counter at 100 gives the two appended rows IDs 101 and 102.
        destino.onNewRecord = [&novoId](RecordSet &rs) {
            rs.fieldByName(QStringLiteral("ID")).setValue(++novoId);
            rs.fieldByName(QStringLiteral("FIXO")).setValue(QStringLiteral("novo"));
        };
        QStringList postados;
        // Collects the name of each row as it is posted, proving the rows are posted one at a time
        // and in file order.
        destino.beforePost = [&postados](RecordSet &rs) { postados << rs.fieldByName(QStringLiteral("NOME")).asString(); };
        destino.onCalcFields = [](RecordSet &rs) {
            rs.fieldByName(QStringLiteral("DOBRO"))
                .setValue(QVariant::fromValue(rs.fieldByName(QStringLiteral("PRECO")).asCurrency() * 2));
        };

        const QString arquivo = caminho(QStringLiteral("importar.csv"));
        // After the header come: one full line, one line with no ';' and one empty line (both
        // skipped), and a short line with only three values.
        escrever(arquivo, "Id;Codigo;Nome;Fixo;Pre\xE7o;Data;Dobro;\r\n"
                          "  1;  10;Caf\xE9;velho;  1,50;01/02/2025;  3,00;\r\n"
                          "a line without the separator\r\n"
                          "\r\n"
                          "2;20;Curta;\r\n");

        RecordSet importar(QStringLiteral("cdsImportar"));
        importar.setIndexFieldNames(QStringLiteral("NOME")); // left from an earlier use
        PrepararImportacao(importar, destino);
        QStringList lidas;
        // Two rows are staged. The callback still receives all four lines after the header,
        // skipped ones included, decoded and untrimmed.
        QCOMPARE(CarregarImportacao(importar, arquivo, [&lidas](const QString &l) { lidas << l; }), 2);
        QCOMPARE(lidas.size(), 4);
        QCOMPARE(lidas.first(), QStringLiteral("  1;  10;Café;velho;  1,50;01/02/2025;  3,00;"));
        // The staging set copies the destination's field count but drops the calculated flag, so
        // DOBRO holds the 3,00 read from the file.
        QCOMPARE(importar.fieldCount(), destino.fieldCount());
        QVERIFY(!importar.field(6).calculated); // staged as read from the file
        importar.first();
        QCOMPARE(importar.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Café"));
        QCOMPARE(importar.fieldByName(QStringLiteral("DOBRO")).asCurrency(), Currency::fromInt(3));

        QList<QPair<int, int>> progresso;
        // The progress callback is called after each appended row with (done, total), giving {1,2}
        // and then {2,2}.
        AcrescentarImportados(importar, destino, [&progresso](int feitos, int total) { progresso.append({feitos, total}); });
        QCOMPARE(progresso, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
        QCOMPARE(postados, (QStringList{QStringLiteral("Café"), QStringLiteral("Curta")}));
        QCOMPARE(destino.recordCount(), 2);
        // The appended rows stay as pending changes; nothing is applied to a server here.
        QCOMPARE(destino.changeCount(), 2);
        QCOMPARE(destino.state(), DataState::Browse);

        destino.first();
        QCOMPARE(destino.fieldByName(QStringLiteral("ID")).asInteger(), 101);
        // CODIGO is server-filled, so it is left null for the server to assign.
        QVERIFY(destino.fieldByName(QStringLiteral("CODIGO")).isNull());
        QCOMPARE(destino.fieldByName(QStringLiteral("FIXO")).asString(), QStringLiteral("novo"));
        QCOMPARE(destino.fieldByName(QStringLiteral("PRECO")).asCurrency(), *Currency::parse(u"1.5"));
        QCOMPARE(destino.fieldByName(QStringLiteral("DATA")).asDate(), QDate(2025, 2, 1));
        destino.next();
        QCOMPARE(destino.fieldByName(QStringLiteral("ID")).asInteger(), 102);
        QCOMPARE(destino.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Curta"));
        // The line had fewer fields: money 0, date today.
        QCOMPARE(destino.fieldByName(QStringLiteral("PRECO")).asCurrency(), Currency());
        QCOMPARE(destino.fieldByName(QStringLiteral("DATA")).asDate(), QDate::currentDate());
    }

    // beforePost throws on "ruim", and the exception propagates out of AcrescentarImportados.
    // "boa" is already posted and "outra" is never reached. The destination is left in Insert on
    // the refused row, so the caller has to cancel it. The file uses LF-only breaks.
    void refusedRowStopsTheCopy()
    {
        RecordSet destino(QStringLiteral("cdsDestino"));
        destino.addField(QStringLiteral("NOME"), FieldType::String, 10);
        destino.createDataSet();
        destino.beforePost = [](RecordSet &rs) {
            if (rs.field(0).asString() == u"ruim") {
                throw Erro(QStringLiteral("O campo 'Nome' deve ter um valor"));
            }
        };
        const QString arquivo = caminho(QStringLiteral("recusa.csv"));
        escrever(arquivo, "Nome;\nboa;\nruim;\noutra;\n");
        RecordSet importar(QStringLiteral("cdsImportar"));
        PrepararImportacao(importar, destino);
        CarregarImportacao(importar, arquivo);
        QVERIFY_THROWS_EXCEPTION(Erro, AcrescentarImportados(importar, destino));
        QCOMPARE(destino.recordCount(), 1);
        QCOMPARE(destino.state(), DataState::Insert);
        QCOMPARE(destino.field(0).asString(), QStringLiteral("ruim"));
        // After the cancel, only the change for "boa" remains.
        destino.cancel();
        QCOMPARE(destino.changeCount(), 1);
    }

    // The staging set is indexed on NOME after loading, which would sort "alfa" first. The preview
    // still shows "zeta" in row 0, i.e. in file order.
    void previewShowsStagedRowsInFileOrder()
    {
        RecordSet destino(QStringLiteral("cdsDestino"));
        destino.addField(QStringLiteral("NOME"), FieldType::String, 10);
        destino.addField(QStringLiteral("QTD"), FieldType::Integer);
        destino.createDataSet();
        const QString arquivo = caminho(QStringLiteral("previa.csv"));
        escrever(arquivo, "Nome;Qtd;\nzeta;1;\nalfa;2;\n");
        RecordSet importar(QStringLiteral("cdsImportar"));
        PrepararImportacao(importar, destino);
        CarregarImportacao(importar, arquivo);
        importar.setIndexFieldNames(QStringLiteral("NOME"));

        TfImportar previa(importar);
        QCOMPARE(previa.windowTitle(), QStringLiteral("Importar"));
        QCOMPARE(previa.bOK->text(), QStringLiteral("&OK"));
        QVERIFY(previa.bOK->isDefault());
        QCOMPARE(previa.bCancelar->text(), QStringLiteral("Cancelar"));
        QCOMPARE(previa.aRelatorio->text(), QStringLiteral("Relatório..."));
        QCOMPARE(previa.modelo()->rowCount(), 2);
        QCOMPARE(previa.modelo()->columnCount(), 2);
        QCOMPARE(previa.modelo()->index(0, 0).data().toString(), QStringLiteral("zeta"));

        QString titulo;
        // setRelatorio is static. The hook receives the parent widget, the staged set and the
        // title, and here it records "title/rows".
        TfImportar::setRelatorio([&titulo](QWidget *, RecordSet &rs, const QString &t) {
            titulo = t + u'/' + QString::number(rs.recordCount());
        });
        previa.aRelatorio->trigger();
        // The hook is cleared so no later code calls a lambda that captures the local titulo.
        TfImportar::setRelatorio({});
        QCOMPARE(titulo, QStringLiteral("Importar/2"));
    }

    void cancelledPreviewAppendsNothing()
    {
        RecordSet destino(QStringLiteral("cdsDestino"));
        destino.addField(QStringLiteral("NOME"), FieldType::String, 10);
        destino.createDataSet();
        const QString arquivo = caminho(QStringLiteral("cancela.csv"));
        escrever(arquivo, "Nome;\nboa;\n");
        RecordSet importar(QStringLiteral("cdsImportar"));
        int vistas = -1;
        // With no window, a preview callback that returns false cancels the import.
        // ImportarArquivo then returns false after the callback has seen the one staged row.
        QVERIFY(!ImportarArquivo(nullptr, importar, destino, arquivo, [&vistas](RecordSet &rs) {
            vistas = rs.recordCount();
            return false;
        }));
        QCOMPARE(vistas, 1);
        QVERIFY(destino.isEmpty());
        // Nothing reaches the destination, and the staging set is closed even on cancel.
        QVERIFY(!importar.active());
    }

    // Exported from a catalogue window and imported back into it: the rows
    // come back with new IDs and codes and reach the server.
    void catalogueRoundTripThroughTheServer()
    {
        // Builds a fresh database for this case. The test later expects caixas.vistas to be empty.
        const db::ConnectionParams params = testdb::createDatabase(QStringLiteral("tst_exportar"));
        TdmA dm;
        testdb::Respostas caixas;
        QVERIFY(testdb::iniciar(dm, caixas, params));
        RecordSet *rs = dm.cdsAssunto;
        // Reopens ordered by ID, so the imported rows come after the rows that existed before.
        const auto todos = [&] {
            rs->close();
            rs->commandText = rs->baseSql + QStringLiteral("ORDER BY ID");
            rs->open();
        };

        todos();
        // The names contain non-ASCII letters so the exported file can be checked for Windows-1252
        // bytes, such as \xE1 in "Culinária".
        for (const QString &nome : {QStringLiteral("Poesia e Ficção"), QStringLiteral("Culinária")}) {
            rs->append();
            rs->fieldByName(QStringLiteral("NOME")).setText(nome);
            rs->post();
        }
        // The test expects applyUpdates(0) to return 0 before the rows are read again.
        QCOMPARE(rs->applyUpdates(0), 0);
        todos();
        // Counts rows per name so names that already existed are allowed for: after the import,
        // every count must double.
        QMap<QString, int> antes;
        int maiorId = 0;
        int maiorCodigo = 0;
        for (rs->first(); !rs->eof(); rs->next()) {
            ++antes[rs->fieldByName(QStringLiteral("NOME")).asString()];
            maiorId = qMax(maiorId, rs->fieldByName(QStringLiteral("ID")).asInteger());
            maiorCodigo = qMax(maiorCodigo, rs->fieldByName(QStringLiteral("CODIGO")).asInteger());
        }
        const int n = rs->recordCount();
        // At least the two rows inserted above must be present; other rows may already exist in
        // the new database.
        QVERIFY(n >= 2);

        const QString arquivo = caminho(QStringLiteral("Assunto.csv"));
        Exportar(*rs, arquivo);
        QVERIFY(ler(arquivo).contains("Culin\xE1ria"));

        QWidget janela;
        janela.setWindowTitle(QStringLiteral("Assunto"));
        QStringList legendas;
        // Records every window title change. It returns false so the window still handles the
        // event.
        struct Legendas : QObject {
            QWidget *w;
            QStringList *l;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::WindowTitleChange) {
                    *l << w->windowTitle();
                }
                return false;
            }
        } filtro;
        filtro.w = &janela;
        filtro.l = &legendas;
        janela.installEventFilter(&filtro);

        int linhasPrevia = -1;
        // The caption updates pump events before the preview shows: wait for it.
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&linhasPrevia] {
            if (auto *previa = qobject_cast<TfImportar *>(QApplication::activeModalWidget())) {
                linhasPrevia = previa->modelo()->rowCount();
                previa->bOK->click();
            }
        });
        vigia.start(20);
        QVERIFY(ImportarArquivo(&janela, *dm.cdsImportar, *rs, arquivo));
        QCOMPARE(linhasPrevia, n);
        QCOMPARE(legendas.value(0), QStringLiteral("Carregando arquivo..."));
        QCOMPARE(legendas.size(), n + 2); // loading, each row's line, restored
        QCOMPARE(janela.windowTitle(), QStringLiteral("Assunto"));
        // The staging set is closed once the rows have been appended.
        QVERIFY(!dm.cdsImportar->active());
        // Each imported row is a pending insert until applied.
        QCOMPARE(rs->changeCount(), n);
        QVERIFY(caixas.vistas.isEmpty());

        QCOMPARE(rs->applyUpdates(0), 0);
        todos();
        QCOMPARE(rs->recordCount(), 2 * n);
        QMap<QString, int> depois;
        QSet<int> codigos;
        for (rs->first(); !rs->eof(); rs->next()) {
            const QString nome = rs->fieldByName(QStringLiteral("NOME")).asString();
            ++depois[nome];
            codigos.insert(rs->fieldByName(QStringLiteral("CODIGO")).asInteger());
            // Rows at positions n and beyond are the imported ones, and they must have an ID and a
            // CODIGO above every earlier value.
            if (rs->recNo() >= n) {
                QVERIFY(rs->fieldByName(QStringLiteral("ID")).asInteger() > maiorId);
                QVERIFY(rs->fieldByName(QStringLiteral("CODIGO")).asInteger() > maiorCodigo);
            }
        }
        // All codes differ, so the imported rows received new codes instead of copies.
        QCOMPARE(codigos.size(), 2 * n);
        for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
            QCOMPARE(depois.value(it.key()), 2 * it.value());
        }
        // The inserted "Poesia e Ficção" appears twice: the original and its imported copy.
        QCOMPARE(depois.value(QStringLiteral("Poesia e Ficção")), 2);

        rs->close();
        // The test database is dropped at the end.
        dm.Conexao().dropDatabase();
    }
};

// QTEST_MAIN creates the application object the widget cases need and runs the private slots. The
// .moc include is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstExportar)
#include "tst_exportar.moc"
