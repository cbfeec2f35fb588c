/*
 * Field keeps no value of its own: reads, writes and the drawn mark all go through the owning
 * RecordSet by the field's index. The as* accessors read the current value and convert it,
 * unpacking Currency values themselves before any conversion. text and displayText format the
 * value with formatValue and then pass it through onGetText, while setText goes through onSetText
 * or the edit mask before setValue. convert turns any incoming value into the field's type or
 * raises Erro. textOfRow briefly points the record set's context at another row to format it.
 */
#include "dataset/Field.h"

#include "base/Formatos.h"
#include "dataset/RecordSet.h"

// displayLabel is declared before m_name, so it copies name before the move into m_name empties
// it.
Field::Field(RecordSet &owner, int index, QString name, FieldType type, int size)
    : displayLabel(name)
    , m_owner(owner)
    , m_index(index)
    , m_name(std::move(name))
    , m_type(type)
    , m_size(size)
{
}

QVariant Field::value() const
{
    return m_owner.fieldValue(m_index);
}

void Field::setValue(const QVariant &v)
{
    m_owner.assignValue(m_index, v);
}

QString Field::asString() const
{
    const QVariant v = value();
    // Currency text uses the edit formatting (display false), not the variant's own text.
    if (v.metaType().id() == qMetaTypeId<Currency>()) {
        return formatValue(v, false);
    }
    return v.toString();
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.metaType().id() == qMetaTypeId<Currency>()) {
        return static_cast<int>(v.value<Currency>().toScaled(0));
    }
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.metaType().id() == qMetaTypeId<Currency>()) {
        return v.value<Currency>().toScaled(0);
    }
    return v.toLongLong();
}

Currency Field::asCurrency() const
{
    const QVariant v = value();
    if (v.isNull()) {
        return Currency();
    }
    if (v.metaType().id() == qMetaTypeId<Currency>()) {
        return v.value<Currency>();
    }
    // Blank text converts to null and gives a default Currency, and convert may raise Erro on
    // invalid text. Otherwise the text is parsed, falling back to a default Currency when parsing
    // fails.
    return convert(v).isNull() ? Currency() : Currency::parse(v.toString()).value_or(Currency());
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.metaType().id() == qMetaTypeId<Currency>()) {
        // raw() holds the amount times Scale, so dividing restores the decimal amount.
        return static_cast<double>(v.value<Currency>().raw()) / Currency::Scale;
    }
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes midnight of that day.
    return v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QString Field::formatValue(const QVariant &v, bool display) const
{
    if (v.isNull()) {
        return QString();
    }
    // Display and editing each have their own pattern, so a field can show "1.234,50" but edit a
    // simpler form.
    const QString pattern = display ? displayFormat : editFormat;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return pattern.isEmpty() ? QString::number(v.toLongLong()) : fmt::numero(pattern, qint64(v.toLongLong()));
    case FieldType::Currency: {
        const Currency c = v.metaType().id() == qMetaTypeId<Currency>() ? v.value<Currency>()
                                                                        : Currency::parse(v.toString()).value_or(Currency());
        if (!pattern.isEmpty()) {
            return fmt::numero(pattern, c);
        }
        // Without a pattern, money uses the regional currency format for display and the entry
        // format for editing.
        return fmt::numero(display ? fmt::FormatoMoeda : fmt::FormatoEntradaMoeda, c);
    }
    case FieldType::Float:
        // Up to ten decimals with no trailing zeros: 2.5 shows as "2,5" or "2.5" by locale.
        return fmt::numero(pattern.isEmpty() ? QStringLiteral("0.##########") : pattern, v.toDouble());
    case FieldType::Date:
        return fmt::data(v.toDate());
    case FieldType::Time:
        return fmt::hora(v.toTime());
    case FieldType::DateTime:
        return fmt::dataHora(v.toDateTime());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case FieldType::Blob:
        return QStringLiteral("(blob)");
    default:
        // The mask is applied only for display and only to non-empty text; editing sees the raw
        // value.
        if (display && !editMask.isEmpty() && !v.toString().isEmpty()) {
            return fmt::aplicarMascara(editMask, v.toString());
        }
        return v.toString();
    }
}

void Field::draw()
{
    // Only a field given a drawValue can draw; the others refuse.
    if (!drawValue) {
        throw Erro(QStringLiteral("O campo '%1' não sabe sortear um valor.").arg(displayLabel));
    }
    setValue(drawValue(*this));
    // The mark is set after the value is stored, so it belongs to the value just drawn.
    m_owner.markDrawn(m_index);
}

bool Field::isDrawn() const
{
    return m_owner.isDrawn(m_index);
}

QString Field::text() const
{
    QString t = formatValue(value(), false);
    if (onGetText) {
        // The event takes a mutable Field, so the const method casts away const to pass itself.
        onGetText(const_cast<Field &>(*this), t, false);
    }
    return t;
}

QString Field::displayText() const
{
    QString t = formatValue(value(), true);
    if (onGetText) {
        onGetText(const_cast<Field &>(*this), t, true);
    }
    return t;
}

QString Field::displayTextAt(int pos) const
{
    return textOfRow(pos, true);
}

QString Field::textAt(int pos) const
{
    return textOfRow(pos, false);
}

QString Field::textOfRow(int pos, bool display) const
{
    RecordSet &rs = m_owner;
    // A position outside the current order gives empty text rather than an error.
    if (pos < 0 || pos >= rs.recordCount()) {
        return QString();
    }
    // The row under edit is read through the normal path so its unposted edit buffer is shown.
    if (pos == rs.m_pos && rs.m_state == DataState::Edit) {
        return display ? displayText() : text();
    }
    const RecordSet::Row *saved = rs.m_context;
    // pos is a position in the current order; m_order maps it to the stored row, which becomes the
    // context the value is read from.
    rs.m_context = &rs.m_rows[static_cast<std::size_t>(rs.m_order[static_cast<std::size_t>(pos)])];
    QString t;
    try {
        t = display ? displayText() : text();
    } catch (...) {
        // The previous context is restored before rethrowing, so a failing onGetText cannot leave
        // the set pointing at the wrong row.
        rs.m_context = saved;
        throw;
    }
    rs.m_context = saved;
    return t;
}

void Field::setText(const QString &text)
{
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // Masked text fields store the text with its mask characters removed.
    if (isText() && !editMask.isEmpty()) {
        setValue(fmt::removerMascara(editMask, text));
        return;
    }
    setValue(text);
}

QVariant Field::convert(const QVariant &v) const
{
    if (v.isNull()) {
        return QVariant();
    }
    const int t = v.metaType().id();
    const bool isString = t == QMetaType::QString;
    const QString s = isString ? v.toString().trimmed() : QString();
    // Blank or whitespace-only text clears non-text fields; "  " on a Date field gives null, not
    // an error.
    if (isString && s.isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo) {
        return QVariant();
    }
    const auto invalid = [&]() {
        return Erro(QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(v.toString(), displayLabel));
    };
    bool ok = true;
    switch (m_type) {
    case FieldType::Integer: {
        int x = 0;
        if (t == qMetaTypeId<Currency>()) {
            x = static_cast<int>(v.value<Currency>().toScaled(0));
        } else if (isString) {
            // The trimmed text is parsed without the locale: " 12 " gives 12, "1.000" fails.
            x = s.toInt(&ok);
        } else {
            x = v.toInt(&ok);
        }
        if (!ok) {
            throw invalid();
        }
        return x;
    }
    case FieldType::LargeInt: {
        const qlonglong x = isString ? s.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok) {
            throw invalid();
        }
        return x;
    }
    case FieldType::Currency: {
        if (t == qMetaTypeId<Currency>()) {
            return v;
        }
        if (isString) {
            const auto c = fmt::lerMoeda(s);
            if (!c) {
                throw invalid();
            }
            return QVariant::fromValue(*c);
        }
        // Integer types become whole-unit amounts. Other types go through four-decimal text, so
        // 2.5 becomes "2.5000" before parsing.
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt) {
            return QVariant::fromValue(Currency::fromInt(v.toLongLong()));
        }
        const auto c = Currency::parse(QString::number(v.toDouble(), 'f', 4));
        if (!c) {
            throw invalid();
        }
        return QVariant::fromValue(*c);
    }
    case FieldType::Float: {
        if (t == qMetaTypeId<Currency>()) {
            return static_cast<double>(v.value<Currency>().raw()) / Currency::Scale;
        }
        // Text is read with the regional locale, so its decimal separator applies.
        const double x = isString ? fmt::localidade().toDouble(s, &ok) : v.toDouble(&ok);
        if (!ok) {
            throw invalid();
        }
        return x;
    }
    case FieldType::Date: {
        const QDate d = isString ? fmt::lerData(s) : (t == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
        if (!d.isValid()) {
            throw invalid();
        }
        return d;
    }
    case FieldType::Time: {
        const QTime x = isString ? fmt::lerHora(s) : (t == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
        if (!x.isValid()) {
            throw invalid();
        }
        return x;
    }
    case FieldType::DateTime: {
        const QDateTime x = isString ? fmt::lerDataHora(s)
                                     : (t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime());
        if (!x.isValid()) {
            throw invalid();
        }
        return x;
    }
    case FieldType::Boolean:
        if (isString) {
            // Only "S", "s", "1" and "true" in any case give true; "N", "yes" or "sim" give false.
            return s == u"S" || s == u"s" || s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1";
        }
        return v.toBool();
    case FieldType::Blob:
        return v.toByteArray();
    default: {
        // String and Memo land here, with Currency written out as its own text.
        QString text = t == qMetaTypeId<Currency>() ? v.value<Currency>().toString() : v.toString();
        if (text.isEmpty()) {
            return QVariant(); // an empty text is no value, as in the database
        }
        // Only String fields with a positive size are cut: size 5 turns "ABCDEFG" into "ABCDE";
        // Memo is never cut.
        if (m_type == FieldType::String && m_size > 0 && text.size() > m_size) {
            text.truncate(m_size);
        }
        return text;
    }
    }
}
