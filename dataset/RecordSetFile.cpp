/*
 * Writes a record set's stored fields and rows to a file, either as an XML data packet or as a
 * versioned binary stream, and reads either form back into a record set. SalvarRegistros and
 * CarregarRegistros open the file and hand the device to one writer or one reader. Both writers
 * take the same list of non-calculated fields, so the field list in the header lines up with the
 * cells of each row. Each reader parses the header before touching the record set, then clears its
 * fields, adds the parsed ones and feeds the rows between beginLoad and endLoad. Every failure is
 * thrown as Erro carrying the file name.
 */
#include "dataset/RecordSetFile.h"

#include "dataset/RecordSet.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr quint32 kMagic = 0x56434453; // "VCDS"
// Must match exactly: lerBinario refuses a file with any other version number.
constexpr quint16 kVersion = 1;

// One entry of the XML type table; subtype is null where the fieldtype attribute alone names the
// type.
struct Tipo {
    FieldType type;
    const char *xml;
    const char *subtype;
};

// The type names of the XML data packet.
const Tipo kTipos[] = {
    {FieldType::Integer, "i4", nullptr},        {FieldType::LargeInt, "i8", nullptr},
    {FieldType::Currency, "r8", "Money"},       {FieldType::Float, "r8", nullptr},
    {FieldType::String, "string", nullptr},     {FieldType::Memo, "bin.hex", "Text"},
    {FieldType::Date, "date", nullptr},         {FieldType::Time, "time", nullptr},
    {FieldType::DateTime, "dateTime", nullptr}, {FieldType::Boolean, "boolean", nullptr},
    {FieldType::Blob, "bin.hex", "Binary"},
};

// Turns one non-null value into the text of an XML attribute. Float uses 17 significant digits so
// the double parses back to the same value. Dates and times use fixed patterns that valorXml reads
// with the same strings. Blob bytes become hex digits.
QString textoXml(const Field &f, const QVariant &v)
{
    switch (f.type()) {
    case FieldType::Currency:
        return v.value<Currency>().toString();
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'HH:mm:ss.zzz"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

// Inverse of textoXml for one attribute. Text that does not parse gives 0, an invalid date or
// time, or a default Currency rather than an error. Boolean is true only for the exact text TRUE.
QVariant valorXml(FieldType type, const QString &s)
{
    switch (type) {
    case FieldType::Integer:
        return s.toInt();
    case FieldType::LargeInt:
        return s.toLongLong();
    case FieldType::Currency:
        return QVariant::fromValue(Currency::parse(s).value_or(Currency()));
    case FieldType::Float:
        return s.toDouble();
    case FieldType::Date:
        return QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    case FieldType::Time:
        return QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
    case FieldType::DateTime:
        return QDateTime::fromString(s, QStringLiteral("yyyyMMdd'T'HH:mm:ss.zzz"));
    case FieldType::Boolean:
        return s == QLatin1String("TRUE");
    case FieldType::Blob:
        return QByteArray::fromHex(s.toLatin1());
    default:
        return s;
    }
}

// Indexes of the fields that are written, leaving out calculated fields. Both writers call this,
// so the field list and the row cells come out in the same order.
QVector<int> camposGuardados(const RecordSet &rs)
{
    QVector<int> out;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (!rs.field(i).calculated) {
            out << i;
        }
    }
    return out;
}

// Rows are written in record-set order, one empty ROW element each, with one attribute per stored
// field named after that field.
void escreverXml(const RecordSet &rs, QIODevice &dev)
{
    const QVector<int> campos = camposGuardados(rs);
    QXmlStreamWriter w(&dev);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (int i : campos) {
        const Field &f = rs.field(i);
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.name());
        // The first table entry with the field's type gives fieldtype and SUBTYPE. Currency and
        // Float share r8 and are told apart only by SUBTYPE Money.
        for (const Tipo &t : kTipos) {
            if (t.type == f.type()) {
                w.writeAttribute(QStringLiteral("fieldtype"), QString::fromLatin1(t.xml));
                if (t.subtype) {
                    w.writeAttribute(QStringLiteral("SUBTYPE"), QString::fromLatin1(t.subtype));
                }
                break;
            }
        }
        // Only String fields carry a WIDTH; lerXml reads a missing WIDTH as size 0.
        if (f.type() == FieldType::String) {
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size()));
        }
    }
    w.writeEndElement(); // FIELDS
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (int pos = 0; pos < rs.recordCount(); ++pos) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int i : campos) {
            const QVariant v = rs.valueAt(pos, i);
            // A null value writes no attribute, which lerXml reads back as a null cell.
            if (!v.isNull()) {
                w.writeAttribute(rs.field(i).name(), textoXml(rs.field(i), v));
            }
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
}

// Collects field definitions and rows in local vectors first, so a malformed file throws before
// the record set is cleared.
void lerXml(RecordSet &rs, QIODevice &dev, const QString &arquivo)
{
    QXmlStreamReader r(&dev);
    struct Def {
        QString name;
        FieldType type;
        int size;
    };
    QVector<Def> defs;
    QVector<QVector<QVariant>> rows;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            continue;
        }
        const auto a = r.attributes();
        // Elements are matched by name wherever they sit; the DATAPACKET, METADATA and ROWDATA
        // wrappers are not checked.
        if (r.name() == QLatin1String("FIELD")) {
            const QString xml = a.value(QStringLiteral("fieldtype")).toString();
            const QString sub = a.value(QStringLiteral("SUBTYPE")).toString();
            FieldType type = FieldType::String;
            for (const Tipo &t : kTipos) {
                // Both fieldtype and SUBTYPE must match, and a missing SUBTYPE matches a null
                // subtype. For example, r8 with SUBTYPE Money gives Currency, r8 alone gives
                // Float, and any unknown pair falls back to String.
                if (xml == QLatin1String(t.xml) && sub == QLatin1String(t.subtype ? t.subtype : "")) {
                    type = t.type;
                    break;
                }
            }
            defs.append({a.value(QStringLiteral("attrname")).toString(), type, a.value(QStringLiteral("WIDTH")).toInt()});
        } else if (r.name() == QLatin1String("ROW")) {
            // The row gets one cell per field defined so far; fields missing from the ROW stay
            // null.
            QVector<QVariant> row(defs.size());
            for (int i = 0; i < defs.size(); ++i) {
                if (a.hasAttribute(defs[i].name)) {
                    row[i] = valorXml(defs[i].type, a.value(defs[i].name).toString());
                }
            }
            rows.append(row);
        }
    }
    // An empty field list is refused as well, since no FIELD element was seen.
    if (r.hasError() || defs.isEmpty()) {
        throw Erro(QStringLiteral("Arquivo inválido: %1\n%2").arg(arquivo, r.errorString()));
    }
    rs.clearFields();
    for (const Def &d : defs) {
        rs.addField(d.name, d.type, d.size);
    }
    rs.beginLoad(static_cast<int>(rows.size()));
    for (const auto &row : rows) {
        rs.loadRow(row);
    }
    rs.endLoad();
}

// Layout: magic, version and field count; then name, type number and size per field; then the row
// count; then, per cell, a presence byte followed by the value when that byte is 1.
void escreverBinario(const RecordSet &rs, QIODevice &dev)
{
    const QVector<int> campos = camposGuardados(rs);
    QDataStream s(&dev);
    // The pinned stream version keeps the encoding of dates, strings and byte arrays fixed
    // whatever Qt version runs.
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kVersion << static_cast<qint32>(campos.size());
    for (int i : campos) {
        const Field &f = rs.field(i);
        s << f.name() << static_cast<qint32>(f.type()) << static_cast<qint32>(f.size());
    }
    s << static_cast<qint32>(rs.recordCount());
    for (int pos = 0; pos < rs.recordCount(); ++pos) {
        for (int i : campos) {
            const QVariant v = rs.valueAt(pos, i);
            s << static_cast<quint8>(v.isNull() ? 0 : 1);
            if (v.isNull()) {
                continue;
            }
            switch (rs.field(i).type()) {
            case FieldType::Currency:
                // Currency is stored as its raw 64-bit value; lerBinario rebuilds it with
                // Currency::fromRaw.
                s << static_cast<qint64>(v.value<Currency>().raw());
                break;
            case FieldType::Integer:
                s << static_cast<qint32>(v.toInt());
                break;
            case FieldType::LargeInt:
                s << static_cast<qint64>(v.toLongLong());
                break;
            case FieldType::Float:
                s << v.toDouble();
                break;
            case FieldType::Date:
                s << v.toDate();
                break;
            case FieldType::Time:
                s << v.toTime();
                break;
            case FieldType::DateTime:
                s << v.toDateTime();
                break;
            case FieldType::Boolean:
                s << v.toBool();
                break;
            case FieldType::Blob:
                s << v.toByteArray();
                break;
            default:
                s << v.toString();
                break;
            }
        }
    }
}

// Mirrors escreverBinario field by field. The header is checked before the record set is touched.
// A failure inside the rows comes after clearFields, so the load is ended and the record set
// closed before throwing.
void lerBinario(RecordSet &rs, QIODevice &dev, const QString &arquivo)
{
    QDataStream s(&dev);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    s >> magic >> version >> count;
    const auto invalido = [&]() { return Erro(QStringLiteral("Arquivo inválido: %1").arg(arquivo)); };
    // The field count must lie between 1 and 1000, and the magic and version numbers must match.
    if (magic != kMagic || version != kVersion || count <= 0 || count > 1000) {
        throw invalido();
    }
    QVector<FieldType> tipos;
    struct Def {
        QString name;
        FieldType type;
        int size;
    };
    QVector<Def> defs;
    for (int i = 0; i < count; ++i) {
        QString name;
        qint32 type = 0, size = 0;
        s >> name >> type >> size;
        // Type numbers are accepted from 0 up to the value of FieldType::Blob.
        if (type < 0 || type > static_cast<int>(FieldType::Blob)) {
            throw invalido();
        }
        defs.append({name, static_cast<FieldType>(type), size});
    }
    qint32 rows = 0;
    s >> rows;
    // A short or corrupt header sets the stream status, which is caught here before any field is
    // added.
    if (s.status() != QDataStream::Ok || rows < 0) {
        throw invalido();
    }
    rs.clearFields();
    for (const Def &d : defs) {
        rs.addField(d.name, d.type, d.size);
    }
    rs.beginLoad(rows);
    // A single row buffer is reused: each cell is reset to null before its presence byte is read.
    QVector<QVariant> row(defs.size());
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < defs.size(); ++i) {
            quint8 present = 0;
            s >> present;
            row[i] = QVariant();
            if (!present) {
                continue;
            }
            switch (defs[i].type) {
            case FieldType::Currency: {
                qint64 x;
                s >> x;
                row[i] = QVariant::fromValue(Currency::fromRaw(x));
                break;
            }
            case FieldType::Integer: {
                qint32 x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::LargeInt: {
                qint64 x;
                s >> x;
                row[i] = qlonglong(x);
                break;
            }
            case FieldType::Float: {
                double x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::Date: {
                QDate x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::Time: {
                QTime x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::DateTime: {
                QDateTime x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::Boolean: {
                bool x;
                s >> x;
                row[i] = x;
                break;
            }
            case FieldType::Blob: {
                QByteArray x;
                s >> x;
                row[i] = x;
                break;
            }
            default: {
                QString x;
                s >> x;
                row[i] = x;
                break;
            }
            }
        }
        // The status is checked once per row, after all its cells, so a truncated row is never
        // passed to loadRow.
        if (s.status() != QDataStream::Ok) {
            rs.endLoad();
            rs.close();
            throw invalido();
        }
        rs.loadRow(row);
    }
    rs.endLoad();
}

} // namespace

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open or
// write leaves the previous file in place.
void SalvarRegistros(const RecordSet &rs, const QString &arquivo, FormatoArquivo formato)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) {
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1\n%2").arg(arquivo, f.errorString()));
    }
    if (formato == FormatoArquivo::Xml) {
        escreverXml(rs, f);
    } else {
        escreverBinario(rs, f);
    }
    // Flushed first: a failure of the last buffered bytes (a full disk)
    // must not reach commit, which would replace the file with a part of it.
    if (!f.flush() || !f.commit()) {
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1\n%2").arg(arquivo, f.errorString()));
    }
}

// A file that cannot be opened throws before the record set is changed; otherwise the chosen
// reader replaces its fields and rows.
void CarregarRegistros(RecordSet &rs, const QString &arquivo, FormatoArquivo formato)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo %1\n%2").arg(arquivo, f.errorString()));
    }
    if (formato == FormatoArquivo::Xml) {
        lerXml(rs, f, arquivo);
    } else {
        lerBinario(rs, f, arquivo);
    }
}
