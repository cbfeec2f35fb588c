/*
 * Turns a record set into a file and back. Export picks a format from the extension. For csv and
 * txt it walks the set with its controls switched off and pads each value through TextoExportado.
 * For xml and cds it posts and merges the set's changes, then hands it to the record set's own
 * saving. Import runs in three steps that must come in this order: PrepararImportacao shapes the
 * staging set after the target, CarregarImportacao fills it from the file's lines through
 * ValorImportado, and AcrescentarImportados posts its rows into the target by field position.
 */
#include "data/Exportar.h"

#include "base/Erro.h"
#include "dataset/Field.h"
#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetFile.h"
#include "db/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Text files are written as the original platform wrote them: its ANSI code
// page, CR LF after every line.
constexpr QStringView FimLinha = u"\r\n";

// Writes everything or raises: a failed open, a short write or a failed flush all end in Erro with
// the file name and Qt's error text. Truncate drops whatever an earlier, longer file held.
void gravar(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush()) {
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    }
}

// Keeps the cursor walk from repainting every control bound to the set.
class ControlesDesligados
{
public:
    explicit ControlesDesligados(RecordSet &rs) : m_rs(rs) { m_rs.disableControls(); }
    // Runs on every way out of the scope, a raised error included, so the set's controls are never
    // left switched off.
    ~ControlesDesligados() { m_rs.enableControls(); }
    ControlesDesligados(const ControlesDesligados &) = delete;
    ControlesDesligados &operator=(const ControlesDesligados &) = delete;

private:
    RecordSet &m_rs;
};

void exportarTexto(RecordSet &rs, const QString &arquivo, QChar separador)
{
    // The whole text is built in memory before the file is opened, so an error raised during the
    // walk leaves the file untouched.
    QString saida;
    {
        // Held only inside this block, so the controls are switched back on before the file is
        // written.
        ControlesDesligados desligados(rs);
        rs.first();
        // The header is written only when there is a first row, so an empty set writes no line at
        // all and the file is empty.
        if (!rs.eof()) {
            QString cabecalho;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                cabecalho += rs.field(i).displayLabel;
                // Every label is followed by the separator, the last one too, as every value below
                // is.
                cabecalho += separador;
            }
            if (!cabecalho.isEmpty()) {
                saida += cabecalho;
                saida += FimLinha;
            }
        }
        while (!rs.eof()) {
            QString linha;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                // Memo and blob fields give no text, so they are left out of the line together
                // with their separator.
                if (const auto texto = TextoExportado(rs.field(i))) {
                    linha += *texto;
                    linha += separador;
                }
            }
            if (!linha.isEmpty()) {
                saida += linha;
                saida += FimLinha;
            }
            rs.next();
        }
    }
    gravar(arquivo, toWin1252(saida));
}

// Numbers as typed in this program: digits with an optional decimal comma.
bool lerNumero(const QString &texto, QString &normalizado)
{
    // Accepts a sign, digits and at most one comma with digits on at least one side: "12", "-3,5",
    // ",5" and "12," pass; "1.5", "1 000" and an empty text do not.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)$"));
    if (!numero.match(texto).hasMatch()) {
        return false;
    }
    normalizado = texto;
    normalizado.replace(u',', u'.');
    return true;
}

} // namespace

std::optional<FormatoExportar> FormatoPorExtensao(const QString &arquivo)
{
    // suffix() is the text after the last dot, here lower-cased: "Dados.CSV" gives Csv,
    // "a.tar.txt" gives Txt, and a name without a dot gives an empty text and so no format.
    const QString ext = QFileInfo(arquivo).suffix().toLower();
    if (ext == u"csv") {
        return FormatoExportar::Csv;
    }
    if (ext == u"txt") {
        return FormatoExportar::Txt;
    }
    if (ext == u"xml") {
        return FormatoExportar::Xml;
    }
    if (ext == u"cds") {
        return FormatoExportar::Binario;
    }
    return std::nullopt;
}

QString ArquivoDoFormato(const QString &arquivo, FormatoExportar formato)
{
    // Indexed by the enum's value, so this order must stay Csv, Txt, Xml, Binario.
    static const char *const extensoes[] = {"csv", "txt", "xml", "cds"};
    const QString ext = QString::fromLatin1(extensoes[int(formato)]);
    const auto atual = FormatoPorExtensao(arquivo);
    if (atual == formato) {
        return arquivo;
    }
    if (atual) {
        // Cuts the old suffix but keeps its dot: "a.txt" asked for as Xml becomes "a." plus "xml",
        // that is "a.xml".
        return arquivo.left(arquivo.size() - QFileInfo(arquivo).suffix().size()) + ext;
    }
    // An unknown or missing extension is kept: "a.doc" becomes "a.doc.xml".
    return arquivo + u'.' + ext;
}

void Exportar(RecordSet &rs, const QString &arquivo)
{
    const auto formato = FormatoPorExtensao(arquivo);
    // Raised before the record set is touched, so its cursor and its changes stay as they were.
    if (!formato) {
        throw Erro(QStringLiteral("Formato de arquivo desconhecido: \"%1\"").arg(arquivo));
    }
    Exportar(rs, arquivo, *formato);
}

void Exportar(RecordSet &rs, const QString &arquivo, FormatoExportar formato)
{
    switch (formato) {
    case FormatoExportar::Csv:
        exportarTexto(rs, arquivo, u';');
        break;
    case FormatoExportar::Txt:
        exportarTexto(rs, arquivo, u' ');
        break;
    case FormatoExportar::Xml:
    case FormatoExportar::Binario:
        // A row still being edited or inserted is posted first, so that the merge and the saved
        // file include it.
        if (rs.state() == DataState::Edit || rs.state() == DataState::Insert) {
            rs.post();
        }
        rs.mergeChangeLog();
        SalvarRegistros(rs, arquivo, formato == FormatoExportar::Xml ? FormatoArquivo::Xml : FormatoArquivo::Binario);
        break;
    }
}

std::optional<QString> TextoExportado(const Field &campo)
{
    // Each type has a fixed width so the columns line up. Whole numbers go to CompletarEsquerda
    // with 10, money and floats with two decimals to 20. Dates go to CompletarDireita with 10,
    // times with 8 and date-times with 19; strings and booleans use the field's own size.
    switch (campo.type()) {
    case FieldType::String:
        return CompletarDireita(campo.asString(), campo.size());
    case FieldType::Boolean:
        // Written the way the import reads it back.
        return CompletarDireita(campo.isNull() ? QString() : (campo.asBoolean() ? QStringLiteral("S") : QStringLiteral("N")),
                                campo.size());
    case FieldType::Integer:
    case FieldType::LargeInt:
        // A null number gives an empty text, padded to 10 like the others.
        return CompletarEsquerda(campo.isNull() ? QString() : QString::number(campo.asLargeInt()), 10);
    case FieldType::Date:
        return CompletarDireita(fmt::data(campo.asDate()), 10);
    case FieldType::Time:
        return CompletarDireita(fmt::hora(campo.asTime()), 8);
    case FieldType::DateTime:
        return CompletarDireita(fmt::dataHora(campo.asDateTime()), 19);
    case FieldType::Currency:
        return CompletarEsquerda(fmt::numero(u"0.00", campo.asCurrency()), 20);
    case FieldType::Float:
        return CompletarEsquerda(fmt::numero(u"0.00", campo.asFloat()), 20);
    case FieldType::Memo:
    case FieldType::Blob:
        break;
    }
    return std::nullopt;
}

// ---- Import ------------------------------------------------------------------

QStringList LerLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    }
    // Reads the whole file at once; the decoding and the splitting into lines are done by
    // LinhasDeTexto.
    return LinhasDeTexto(f.readAll());
}

void PrepararImportacao(RecordSet &importar, const RecordSet &destino)
{
    // The set is closed and its fields cleared before the new ones are added, so no field of an
    // earlier import remains.
    importar.close();
    importar.clearFields();
    for (int i = 0; i < destino.fieldCount(); ++i) {
        const Field &f = destino.field(i);
        // Only name, type and size are copied; flags such as readOnly or calculated are not set on
        // the staging fields here.
        importar.addField(f.name(), f.type(), f.size());
    }
    importar.createDataSet();
    // With no index, the staged rows keep the order the file gave them.
    importar.setIndexName(QString());
    importar.setIndexFieldNames(QString());
}

QVariant ValorImportado(const Field &campo, const QString &texto)
{
    // Declared before the switch so that the currency and float cases can share it.
    QString numero;
    switch (campo.type()) {
    case FieldType::String:
        return texto;
    case FieldType::Integer: {
        bool ok = false;
        const int x = texto.toInt(&ok);
        return ok ? QVariant(x) : QVariant();
    }
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong x = texto.toLongLong(&ok);
        return ok ? QVariant(x) : QVariant();
    }
    case FieldType::Boolean:
        // Only an exact upper-case "S" gives true; "s", "S " and an empty text all give false.
        return texto == u"S";
    case FieldType::Currency: {
        // A text the pattern refuses gives Currency(), and so does one that Currency::parse gives
        // no value for.
        const auto c = lerNumero(texto, numero) ? Currency::parse(numero) : std::nullopt;
        return QVariant::fromValue(c.value_or(Currency()));
    }
    case FieldType::Float: {
        bool ok = false;
        // ok stays false when the pattern refuses the text, so that case also falls to 0.0.
        const double x = lerNumero(texto, numero) ? numero.toDouble(&ok) : 0.0;
        return ok ? x : 0.0;
    }
    case FieldType::Date: {
        const QDate d = fmt::lerData(texto);
        return d.isValid() ? d : QDate::currentDate();
    }
    case FieldType::Time: {
        QTime t = fmt::lerHora(texto);
        if (!t.isValid()) {
            const QTime agora = QTime::currentTime();
            // The current time is rebuilt from hours, minutes and seconds, which drops the
            // milliseconds.
            t = QTime(agora.hour(), agora.minute(), agora.second());
        }
        return t;
    }
    case FieldType::DateTime:
    case FieldType::Memo:
    case FieldType::Blob:
        break;
    }
    return QVariant();
}

int CarregarImportacao(RecordSet &importar, const QString &arquivo, const std::function<void(const QString &linha)> &aoLer)
{
    const QStringList linhas = LerLinhas(arquivo);
    int lidas = 0;
    // Starts at 1 to skip the header line; a file of a single line stages nothing and returns 0.
    for (qsizetype l = 1; l < linhas.size(); ++l) {
        const QString &linha = linhas.at(l);
        // Called before the separator test, so the callback also sees the lines that are then
        // skipped.
        if (aoLer) {
            aoLer(linha);
        }
        // A line without ";" is not data: blank lines, and txt exports whose separator is a blank,
        // stage nothing.
        if (!linha.contains(u';')) {
            continue;
        }
        // There is one more piece than there are separators: the line "José;12;" has 3 pieces, the
        // last of them empty.
        const int pedacos = static_cast<int>(linha.count(u';')) + 1;
        importar.append();
        for (int i = 0; i < importar.fieldCount(); ++i) {
            Field &campo = importar.field(i);
            // ExtrairCampo counts from 1. A field past the last piece gets an empty text, which
            // ValorImportado turns into its type's fallback (null, false, 0, today or now).
            const QString texto = i + 1 <= pedacos ? ExtrairCampo(linha, i + 1, u';') : QString();
            campo.setValue(ValorImportado(campo, texto));
        }
        // Each row is posted on its own, so a row that is refused raises with the earlier rows
        // already staged.
        importar.post();
        ++lidas;
    }
    return lidas;
}

void AcrescentarImportados(RecordSet &importar, RecordSet &destino,
                           const std::function<void(int feitos, int total)> &progresso)
{
    // Taken before the walk, so every progress call reports the same total.
    const int total = importar.recordCount();
    // Fields are matched by position, not by name; target fields past the staging set's count keep
    // their new-row values.
    const int comuns = std::min(importar.fieldCount(), destino.fieldCount());
    int feitos = 0;
    importar.first();
    while (!importar.eof()) {
        destino.append();
        for (int i = 0; i < comuns; ++i) {
            Field &campo = destino.field(i);
            if (campo.readOnly || campo.calculated || campo.serverFilled) {
                continue;
            }
            campo.setValue(importar.field(i).value());
        }
        destino.post();
        ++feitos;
        if (progresso) {
            progresso(feitos, total);
        }
        importar.next();
    }
}
