/*
 * Keeps a data set's rows in memory as packed byte blocks and tracks each change made to them, for
 * a Provider to load and save. Rows live in m_rows in load and insert order, and their id is their
 * place there plus one; m_order lists the live ones in view order, sorted by the active index, and
 * m_pos is a position in m_order. Edits go to m_buffer and are encoded into the row only by
 * post(), which also logs the change with a copy of the row's first-read block. applyUpdates hands
 * the log to the provider, which reads rows through changes(), selectChange() and
 * originalValues(), and drops each saved entry with commitChange(). m_context, while set, makes
 * value reads come from one given row instead of the current one.
 */
#include "dataset/RecordSet.h"

#include "dataset/Provider.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstring>

// Row blocks: [null bitmap][fixed cells][end offset of each variable value]
// [variable bytes]. Text is UTF-16, blobs raw bytes; integers, money, dates
// and times fixed-size. Calculated fields have no slot.
struct RecordSet::Layout {
    // Each non-calculated field gets either a fixed-area offset or a variable value number; a
    // calculated field keeps both at -1 and is never stored.
    struct Slot {
        int offset = -1; // fixed area offset, or -1
        int var = -1;    // variable value number, or -1
    };
    // Indexed by field number. The null bitmap has one bit per field, calculated ones included, so
    // nullBytes is (fieldCount + 7) / 8.
    QVector<Slot> cells; // per field
    int nullBytes = 0;
    int fixedEnd = 0; // end of fixed area
    int varCount = 0;
    // Equals fixedEnd plus one 4-byte end offset per variable value.
    int headerSize = 0; // where variable bytes start
};

namespace {

// Byte width of a fixed cell; 0 sends the type to the variable area, where Blob is stored as raw
// bytes and every other such type as its text.
int fixedSize(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::Float:
    case FieldType::DateTime:
        return 8;
    case FieldType::Boolean:
        return 1;
    default:
        return 0;
    }
}

// Nulls sort first and two nulls are equal; the type of `a` picks the rule. Currency uses its own
// ordering, and a QVariant::compare result that is neither less nor greater counts as equal. For
// example, null against 5 gives -1.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    const int t = a.metaType().id();
    if (t == QMetaType::QString) {
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    if (t == qMetaTypeId<Currency>()) {
        const auto x = a.value<Currency>(), y = b.value<Currency>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

// Case-insensitive keys of a local index compare text as a reader in Brazil
// orders it: the pt-BR collation at the secondary level, where case is
// ignored and accents only break ties between otherwise equal words, so
// "Álbum" sorts among the A's (right after "album") and not after "Z".
const QCollator &colacaoPtBr()
{
    // Built once, on the first call, and shared by every later comparison and sort key.
    static const QCollator colacao = [] {
        QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return colacao;
}

// The order of two values under an index key: a null first, case-insensitive
// text by the pt-BR collation, other text by its code points.
int compareKey(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Only when both sides are non-null text; otherwise compareValues decides, so a null still
    // sorts before any text.
    if (caseInsensitive && !a.isNull() && !b.isNull() && a.metaType().id() == QMetaType::QString) {
        return colacaoPtBr().compare(a.toString(), b.toString());
    }
    return compareValues(a, b, false);
}

// The rank of each text of a case-insensitive key in the pt-BR collation
// (null -1, texts that compare equal share their rank). Rows repeat their
// texts (a product's name on every edition), so each distinct text gets its
// sort key once, and the rows are then sorted by integers.
std::vector<int> ranksPtBr(const std::vector<QString> &texts)
{
    // One entry per exact text; the reserve is only a size guess.
    QHash<QString, int> distinct;
    distinct.reserve(static_cast<qsizetype>(texts.size() / 4 + 16));
    // which[i] is the number of the distinct text at i, or -1 for a null text.
    std::vector<int> which(texts.size(), -1);
    std::vector<const QString *> values;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].isNull()) {
            continue;
        }
        const auto it = distinct.constFind(texts[i]);
        if (it != distinct.constEnd()) {
            which[i] = *it;
        } else {
            which[i] = static_cast<int>(values.size());
            distinct.insert(texts[i], which[i]);
            values.push_back(&texts[i]);
        }
    }
    // The costly collation key is built once per distinct text, not once per row.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(values.size());
    for (const QString *v : values) {
        keys.push_back(colacaoPtBr().sortKey(*v));
    }
    std::vector<int> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // Sorts the distinct texts' numbers by their keys; the order among equal keys does not matter,
    // since they get the same rank.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0; });
    std::vector<int> rankOf(values.size());
    int rank = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto v = static_cast<std::size_t>(order[i]);
        // The rank only goes up when a key differs from the one before. For texts "b", "A", "a",
        // null, "b": the distinct texts are b, A and a; A and a compare equal here, so the result
        // is 1, 0, 0, -1, 1.
        if (i == 0 || keys[static_cast<std::size_t>(order[i - 1])].compare(keys[v]) != 0) {
            ++rank;
        }
        rankOf[v] = rank;
    }
    std::vector<int> ranks(texts.size(), -1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (which[i] >= 0) {
            ranks[i] = rankOf[static_cast<std::size_t>(which[i])];
        }
    }
    return ranks;
}

// Splits on ';', drops empty parts and trims each name: "a; b;;c" gives a, b and c.
QStringList splitNames(const QString &s)
{
    QStringList out;
    for (const QString &n : s.split(u';', Qt::SkipEmptyParts)) {
        out << n.trimmed();
    }
    return out;
}

// Case-insensitive membership in a ';'-separated name list.
bool listHas(const QString &list, const QString &name)
{
    for (const QString &n : splitNames(list)) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// The name prefixes error messages and also becomes the Qt object name.
RecordSet::RecordSet(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_layout(std::make_unique<Layout>())
{
    setObjectName(name);
}

RecordSet::~RecordSet() = default;

// --- Structure ---------------------------------------------------------------

Field &RecordSet::addField(const QString &name, FieldType type, int size)
{
    // Fields can only be added while the set is closed, because the row layout is built from the
    // field list when the set opens. The new field's index is the current field count.
    if (active()) {
        throw Erro(QStringLiteral("%1: não é possível criar campos com o conjunto aberto.").arg(m_name));
    }
    m_fields.push_back(std::make_unique<Field>(*this, fieldCount(), name, type, size));
    return *m_fields.back();
}

// Closes first, since open rows are encoded with a layout that depends on these fields.
void RecordSet::clearFields()
{
    if (active()) {
        close();
    }
    esquecerChaves();
    m_fields.clear();
}

// Linear, case-insensitive search that returns the first field with that name, or nullptr.
Field *RecordSet::findField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) {
            return f.get();
        }
    }
    return nullptr;
}

Field &RecordSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f) {
        throw Erro(QStringLiteral("%1: campo '%2' não encontrado").arg(m_name, name));
    }
    return *f;
}

// A remembered index is checked against the field count and the field's name before use, since the
// fields may have been cleared or redefined since then. On a miss it falls back to the linear
// search and remembers the index it finds.
Field *RecordSet::findField(const char *name) const
{
    const auto lugar = m_lugarDoLiteral.constFind(name);
    if (lugar != m_lugarDoLiteral.cend() && *lugar < fieldCount()) {
        Field &f = field(*lugar);
        if (f.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return &f;
        }
    }
    Field *f = findField(QString::fromLatin1(name));
    if (f) {
        m_lugarDoLiteral.insert(name, f->index());
    }
    return f;
}

Field &RecordSet::fieldByName(const char *name) const
{
    Field *f = findField(name);
    if (!f) {
        throw Erro(QStringLiteral("%1: campo '%2' não encontrado").arg(m_name, QString::fromLatin1(name)));
    }
    return *f;
}

// Example: fields Integer, String, Currency, Boolean give nullBytes 1; Currency at offset 1,
// Integer at 9, Boolean at 13; fixedEnd 14; String is variable value 0; headerSize 18.
void RecordSet::buildLayout()
{
    Layout &l = *m_layout;
    l = Layout{};
    l.cells.resize(fieldCount());
    l.nullBytes = (fieldCount() + 7) / 8;
    int offset = l.nullBytes;
    // 8-byte values first keeps them together; alignment is not needed since
    // values are copied in and out with memcpy.
    for (int size : {8, 4, 1}) {
        for (int i = 0; i < fieldCount(); ++i) {
            const Field &f = field(i);
            if (!f.calculated && fixedSize(f.type()) == size) {
                l.cells[i].offset = offset;
                offset += size;
            }
        }
    }
    l.fixedEnd = offset;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field &f = field(i);
        if (!f.calculated && fixedSize(f.type()) == 0) {
            // Variable numbers follow field order, which encode relies on when it packs values one
            // after another.
            l.cells[i].var = l.varCount++;
        }
    }
    l.headerSize = l.fixedEnd + 4 * l.varCount;
}

// Opens the set locally with no rows and no provider call: layout from the current fields, Browse
// state and no current row.
void RecordSet::createDataSet()
{
    close();
    buildLayout();
    m_state = DataState::Browse;
    m_pos = -1;
    m_bof = m_eof = true;
    emit layoutReset();
    emit stateChanged();
}

// --- Row blocks ----------------------------------------------------------------

std::unique_ptr<char[]> RecordSet::encode(const QVector<QVariant> &values) const
{
    const Layout &l = *m_layout;
    // Sizes of the variable values first.
    QVarLengthArray<QByteArray, 16> bytes(l.varCount);
    QVarLengthArray<QString, 16> texts(l.varCount);
    int varTotal = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        const int var = l.cells[i].var;
        if (var < 0 || values[i].isNull()) {
            continue;
        }
        if (field(i).type() == FieldType::Blob) {
            bytes[var] = values[i].toByteArray();
            varTotal += static_cast<int>(bytes[var].size());
        } else {
            texts[var] = values[i].toString();
            varTotal += static_cast<int>(texts[var].size()) * 2;
        }
    }
    // One allocation: header, then the packed variable bytes.
    auto block = std::make_unique<char[]>(static_cast<std::size_t>(l.headerSize + varTotal));
    char *p = block.get();
    // The header starts zeroed, so every null bit starts clear and the cells of null fixed values
    // hold zero.
    std::memset(p, 0, static_cast<std::size_t>(l.headerSize));
    int varPos = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        const Layout::Slot &slot = l.cells[i];
        if (slot.offset < 0 && slot.var < 0) {
            continue;
        }
        const QVariant &v = values[i];
        const bool null = v.isNull();
        if (null) {
            // Field i uses bit i % 8 of byte i / 8; field 10, for example, is bit 2 of byte 1.
            p[i / 8] = static_cast<char>(p[i / 8] | (1 << (i % 8)));
        }
        if (slot.var >= 0) {
            if (!null) {
                if (field(i).type() == FieldType::Blob) {
                    std::memcpy(p + l.headerSize + varPos, bytes[slot.var].constData(),
                                static_cast<std::size_t>(bytes[slot.var].size()));
                    varPos += static_cast<int>(bytes[slot.var].size());
                } else {
                    std::memcpy(p + l.headerSize + varPos, texts[slot.var].constData(),
                                static_cast<std::size_t>(texts[slot.var].size()) * 2);
                    varPos += static_cast<int>(texts[slot.var].size()) * 2;
                }
            }
            // The end offset is written even for a null value, so a null or empty value has start
            // equal to end. Variable values "ab" (4 bytes), null, then a 3-byte blob store ends 4,
            // 4 and 7, counted from headerSize.
            std::memcpy(p + l.fixedEnd + 4 * slot.var, &varPos, 4);
            continue;
        }
        if (null) {
            continue;
        }
        char *d = p + slot.offset;
        switch (field(i).type()) {
        case FieldType::Integer: {
            const qint32 x = v.toInt();
            std::memcpy(d, &x, 4);
            break;
        }
        case FieldType::LargeInt: {
            const qint64 x = v.toLongLong();
            std::memcpy(d, &x, 8);
            break;
        }
        case FieldType::Currency: {
            const qint64 x = v.value<Currency>().raw();
            std::memcpy(d, &x, 8);
            break;
        }
        case FieldType::Float: {
            const double x = v.toDouble();
            std::memcpy(d, &x, 8);
            break;
        }
        case FieldType::Date: {
            // Stored as the Julian day in 32 bits.
            const qint32 x = static_cast<qint32>(v.toDate().toJulianDay());
            std::memcpy(d, &x, 4);
            break;
        }
        case FieldType::Time: {
            const qint32 x = v.toTime().msecsSinceStartOfDay();
            std::memcpy(d, &x, 4);
            break;
        }
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            // Stored as Julian day × 86,400,000 plus milliseconds since midnight; only the date
            // and the time of day are kept, and decode rebuilds the value from these two.
            const qint64 x = dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
            std::memcpy(d, &x, 8);
            break;
        }
        case FieldType::Boolean:
            *d = v.toBool() ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return block;
}

// Values are packed in order, so the last end offset is the whole variable length; with no
// variable fields every block is just the header.
std::size_t RecordSet::blockSize(const char *data) const
{
    const Layout &l = *m_layout;
    if (l.varCount == 0) {
        return static_cast<std::size_t>(l.headerSize);
    }
    qint32 end = 0;
    std::memcpy(&end, data + l.fixedEnd + 4 * (l.varCount - 1), 4);
    return static_cast<std::size_t>(l.headerSize + end);
}

QVariant RecordSet::decode(const char *p, int i) const
{
    const Layout &l = *m_layout;
    const Layout::Slot &slot = l.cells[i];
    // The null bit is checked first, so the cell's bytes are not read for a null.
    if (p[i / 8] & (1 << (i % 8))) {
        return QVariant();
    }
    if (slot.var >= 0) {
        qint32 end = 0, start = 0;
        std::memcpy(&end, p + l.fixedEnd + 4 * slot.var, 4);
        // A value starts where the previous one ends; the first starts at 0.
        if (slot.var > 0) {
            std::memcpy(&start, p + l.fixedEnd + 4 * (slot.var - 1), 4);
        }
        const char *d = p + l.headerSize + start;
        if (field(i).type() == FieldType::Blob) {
            return QByteArray(d, end - start);
        }
        return QString(reinterpret_cast<const QChar *>(d), (end - start) / 2);
    }
    const char *d = p + slot.offset;
    switch (field(i).type()) {
    case FieldType::Integer: {
        qint32 x;
        std::memcpy(&x, d, 4);
        return x;
    }
    case FieldType::LargeInt: {
        qint64 x;
        std::memcpy(&x, d, 8);
        return qlonglong(x);
    }
    case FieldType::Currency: {
        qint64 x;
        std::memcpy(&x, d, 8);
        return QVariant::fromValue(Currency::fromRaw(x));
    }
    case FieldType::Float: {
        double x;
        std::memcpy(&x, d, 8);
        return x;
    }
    case FieldType::Date: {
        qint32 x;
        std::memcpy(&x, d, 4);
        return QDate::fromJulianDay(x);
    }
    case FieldType::Time: {
        qint32 x;
        std::memcpy(&x, d, 4);
        return QTime::fromMSecsSinceStartOfDay(x);
    }
    case FieldType::DateTime: {
        qint64 x;
        std::memcpy(&x, d, 8);
        // Splits the packed number back into Julian day and milliseconds since midnight.
        return QDateTime(QDate::fromJulianDay(x / 86400000LL),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(x % 86400000LL)));
    }
    case FieldType::Boolean:
        return *d != 0;
    default:
        return QVariant();
    }
}

// Calculated fields are left invalid; only stored fields are decoded.
QVector<QVariant> RecordSet::decodeAll(const char *data) const
{
    QVector<QVariant> values(fieldCount());
    for (int i = 0; i < fieldCount(); ++i) {
        if (!field(i).calculated) {
            values[i] = decode(data, i);
        }
    }
    return values;
}

// Estimates the memory the rows use: the capacities of the row and order vectors, plus each block
// with 8 bytes added and rounded up to 16. A 30-byte block counts as (30 + 8 + 15) / 16 × 16 = 48.
std::size_t RecordSet::rowBytes() const
{
    std::size_t total = m_rows.capacity() * sizeof(Row) + m_order.capacity() * sizeof(int);
    for (const Row &r : m_rows) {
        // The allocator's own header and rounding to 16 bytes.
        total += (blockSize(r.data.get()) + 8 + 15) / 16 * 16;
    }
    return total;
}

// --- Open and close ----------------------------------------------------------------

void RecordSet::open()
{
    // A provider is needed; the set is closed first so the provider always starts filling an
    // inactive set.
    if (!provider) {
        throw Erro(QStringLiteral("%1: sem provedor de dados.").arg(m_name));
    }
    close();
    provider->open(*this);
}

void RecordSet::openEmpty()
{
    if (!provider) {
        throw Erro(QStringLiteral("%1: sem provedor de dados.").arg(m_name));
    }
    close();
    provider->openEmpty(*this);
    // Set only after the provider returns, and cleared by every close.
    m_openedEmpty = true;
}

void RecordSet::close()
{
    // Cleared even when the set is already closed.
    m_openedEmpty = false;
    if (m_state == DataState::Inactive) {
        return;
    }
    m_rows.clear();
    esquecerChaves();
    m_order.clear();
    m_log.clear();
    logRemoved();
    m_buffer.clear();
    m_bufferDrawn.clear();
    m_drawn.clear();
    m_state = DataState::Inactive;
    m_pos = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_context = nullptr;
    // Bookmarks start again at 1, so a bookmark taken before a close can name a different row
    // after the next open.
    m_nextId = 1;
    emit layoutReset();
    emit stateChanged();
}

// The layout is built from the fields as they are now; a negative row count reserves nothing.
void RecordSet::beginLoad(int expectedRows)
{
    close();
    buildLayout();
    m_rows.reserve(static_cast<std::size_t>(qMax(expectedRows, 0)));
}

// Ids are handed out in push order, so a row's id minus one is its index in m_rows; loaded rows
// are not logged.
void RecordSet::loadRow(const QVector<QVariant> &values)
{
    Row r;
    r.id = m_nextId++;
    r.data = encode(values);
    m_rows.push_back(std::move(r));
    esquecerChaves();
}

void RecordSet::endLoad()
{
    // The view starts in load order before the active index sorts it.
    m_order.resize(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_order[i] = static_cast<int>(i);
    }
    m_state = DataState::Browse;
    resort();
    m_pos = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    emit layoutReset();
    emit stateChanged();
    if (m_pos >= 0) {
        emit currentChanged(m_pos);
    }
    // Called once after a load, even when no row was loaded.
    if (afterScroll) {
        afterScroll(*this);
    }
}

void RecordSet::refreshRecord()
{
    // A pending edit is posted first; nothing happens when there is no current row or no provider.
    checkBrowse();
    if (m_pos < 0 || !provider) {
        return;
    }
    const Row &r = m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_pos)])];
    provider->refreshRow(*this, r.id);
}

void RecordSet::refreshRows(const QVector<Bookmark> &rows)
{
    checkBrowse();
    if (provider && !rows.isEmpty()) {
        provider->refreshRows(*this, rows);
    }
}

// --- Navigation --------------------------------------------------------------------

void RecordSet::checkActive() const
{
    if (!active()) {
        throw Erro(QStringLiteral("%1: o conjunto de registros está fechado.").arg(m_name));
    }
}

void RecordSet::checkBrowse()
{
    // An open edit is posted before any move, so leaving a row saves it instead of discarding it;
    // if post throws, the move does not happen.
    checkActive();
    if (m_state == DataState::Edit || m_state == DataState::Insert) {
        post();
    }
}

void RecordSet::setPosition(int pos, bool notify)
{
    const int old = m_pos;
    m_pos = pos;
    // Signals only on a real move. afterScroll runs even while controls are disabled;
    // currentChanged does not.
    if (notify && old != pos) {
        if (!controlsDisabled()) {
            emit currentChanged(pos);
        }
        if (afterScroll) {
            afterScroll(*this);
        }
    }
}

void RecordSet::setRecNo(int pos)
{
    checkBrowse();
    if (m_order.empty()) {
        return;
    }
    // Positions are 0-based and clamped: with 10 rows, setRecNo(25) goes to row 9.
    pos = std::clamp(pos, 0, recordCount() - 1);
    m_bof = m_eof = false;
    setPosition(pos);
}

void RecordSet::first()
{
    checkBrowse();
    m_bof = true;
    m_eof = m_order.empty();
    // On an empty set both bof and eof are true and there is no current row.
    setPosition(m_order.empty() ? -1 : 0);
}

void RecordSet::last()
{
    checkBrowse();
    m_eof = true;
    m_bof = m_order.empty();
    setPosition(recordCount() - 1);
}

void RecordSet::next()
{
    checkBrowse();
    // At the last row, eof is set and the position stays where it is.
    if (m_pos + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    setPosition(m_pos + 1);
}

void RecordSet::prior()
{
    checkBrowse();
    // At the first row, bof is set and the position stays where it is.
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    setPosition(m_pos - 1);
}

bool RecordSet::locate(const QString &fields, const QVariantList &values, bool caseInsensitive, bool partialKey)
{
    checkBrowse();
    // Unknown field names throw from fieldByName; values past the given count are taken as null.
    const QStringList names = splitNames(fields);
    QVector<int> idx;
    QVector<QVariant> wanted;
    for (int k = 0; k < names.size(); ++k) {
        const Field &f = fieldByName(names[k]);
        idx << f.index();
        const QVariant v = k < values.size() ? values[k] : QVariant();
        // A null stays null and so matches only null cells; other values are converted to the
        // field's type before the compare.
        wanted << (v.isNull() ? QVariant() : f.convert(v));
    }
    for (int pos = 0; pos < recordCount(); ++pos) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant have = valueAt(pos, idx[k]);
            // With partialKey, a text value matches any cell that starts with it: "Ana" finds
            // "Anabela". The scan runs in view order and the first match becomes current; on no
            // match the position stays and false is returned.
            if (partialKey && wanted[k].metaType().id() == QMetaType::QString && !have.isNull()) {
                match = have.toString().startsWith(wanted[k].toString(),
                                                   caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                match = compareValues(have, wanted[k], caseInsensitive) == 0;
            }
        }
        if (match) {
            m_bof = m_eof = false;
            setPosition(pos);
            return true;
        }
    }
    return false;
}

RecordSet::Bookmark RecordSet::bookmark() const
{
    if (m_pos < 0) {
        // 0 means no current row; ids start at 1, so 0 never names a row.
        return 0;
    }
    return m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_pos)])].id;
}

RecordSet::Bookmark RecordSet::bookmarkAt(int pos) const
{
    if (pos < 0 || pos >= recordCount()) {
        return 0;
    }
    return m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(pos)])].id;
}

int RecordSet::rowIndexOf(Bookmark id) const
{
    // Rows are never taken out of m_rows, only marked deleted, so id minus one keeps pointing at
    // the same row. Unknown and deleted ids give -1.
    const int index = static_cast<int>(id) - 1;
    if (index < 0 || index >= static_cast<int>(m_rows.size()) || m_rows[static_cast<std::size_t>(index)].deleted) {
        return -1;
    }
    return index;
}

bool RecordSet::bookmarkValid(Bookmark b) const
{
    return rowIndexOf(b) >= 0;
}

void RecordSet::gotoBookmark(Bookmark b)
{
    checkBrowse();
    const int index = rowIndexOf(b);
    // A walk through rows in their order (an import entering its lines) asks
    // for the row next to the current one: found without a search.
    for (const int perto : {m_pos, m_pos + 1, m_pos - 1}) {
        // Checks the current, next and previous positions first; only then does a linear search of
        // the view run.
        if (index >= 0 && perto >= 0 && perto < recordCount() && m_order[static_cast<std::size_t>(perto)] == index) {
            m_bof = m_eof = false;
            setPosition(perto);
            return;
        }
    }
    const auto it = index < 0 ? m_order.end() : std::find(m_order.begin(), m_order.end(), index);
    if (it == m_order.end()) {
        // Also reached for a deleted or unknown bookmark.
        throw Erro(QStringLiteral("Registro não encontrado"));
    }
    m_bof = m_eof = false;
    setPosition(static_cast<int>(it - m_order.begin()));
}

// --- Values --------------------------------------------------------------------------

QVariant RecordSet::fieldValue(int i) const
{
    // Sources in order: a calculated value, the row named by m_context, the edit buffer, then the
    // current row.
    const Field &f = field(i);
    if (f.calculated) {
        if (m_inCalc) {
            // While onCalcFields runs, reading a calculated field returns what the handler has set
            // so far instead of running the handler again.
            return m_calc.value(i);
        }
        // Calculated values are recomputed on every read; nothing is kept between reads.
        computeCalc();
        return m_calc.value(i);
    }
    if (m_context) {
        return decode(m_context->data.get(), i);
    }
    if (m_state == DataState::Edit || m_state == DataState::Insert) {
        return m_buffer.value(i);
    }
    if (m_pos < 0) {
        return QVariant();
    }
    return decode(m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(m_pos)])].data.get(), i);
}

void RecordSet::computeCalc() const
{
    // Starts from all-invalid values; the handler fills them through assignValue while m_inCalc is
    // set.
    m_calc = QVector<QVariant>(fieldCount());
    if (!onCalcFields) {
        return;
    }
    m_inCalc = true;
    try {
        onCalcFields(const_cast<RecordSet &>(*this));
    } catch (...) {
        // Cleared before rethrowing, so later reads do not take the old values as being inside a
        // calculation.
        m_inCalc = false;
        throw;
    }
    m_inCalc = false;
}

QVariant RecordSet::valueAt(int pos, int field) const
{
    if (pos < 0 || pos >= recordCount()) {
        return QVariant();
    }
    // Only in Edit: an inserted row is not in the view until it is posted.
    if (pos == m_pos && m_state == DataState::Edit) {
        return fieldValue(field); // the row being edited shows its edit buffer
    }
    const Row &r = m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(pos)])];
    if (!this->field(field).calculated) {
        return decode(r.data.get(), field);
    }
    const Row *saved = m_context;
    // Points value reads at this row so onCalcFields computes with its values; the previous
    // context is restored even if the handler throws.
    m_context = &r;
    QVariant v;
    try {
        v = fieldValue(field);
    } catch (...) {
        m_context = saved;
        throw;
    }
    m_context = saved;
    return v;
}

QVariant RecordSet::currentValue(int field) const
{
    return fieldValue(field);
}

// Writes the buffer as given: no conversion, validation, modified flag or signal, unlike
// assignValue.
void RecordSet::setCurrentValue(int field, const QVariant &v)
{
    if (m_state != DataState::Edit && m_state != DataState::Insert) {
        throw Erro(QStringLiteral("%1: o registro não está em edição.").arg(m_name));
    }
    m_buffer[field] = v;
}

void RecordSet::assignValue(int i, const QVariant &v)
{
    Field &f = field(i);
    if (f.calculated) {
        // Calculated fields can only be set from inside onCalcFields.
        if (!m_inCalc) {
            throw Erro(QStringLiteral("O campo '%1' é calculado.").arg(f.displayLabel));
        }
        m_calc[i] = v;
        return;
    }
    if (m_state != DataState::Edit && m_state != DataState::Insert) {
        throw Erro(QStringLiteral("%1: o registro não está em edição.").arg(m_name));
    }
    // The value is converted to the field's type before onValidate sees it in the buffer; if
    // onValidate throws, the old value is put back.
    const QVariant converted = f.convert(v);
    const QVariant old = m_buffer[i];
    m_buffer[i] = converted;
    if (f.onValidate) {
        try {
            f.onValidate(f);
        } catch (...) {
            m_buffer[i] = old;
            throw;
        }
    }
    m_bufferDrawn.remove(i); // Field::draw marks it again after this
    m_modified = true;
    if (!controlsDisabled()) {
        emit fieldChanged(i);
    }
}

// --- Editing ---------------------------------------------------------------------------

void RecordSet::startEdit(bool inserting, int insertAt)
{
    // An insert's buffer starts from each field's default value, converted; an edit's buffer is
    // the current row decoded, with its drawn marks.
    m_buffer = QVector<QVariant>(fieldCount());
    m_bufferDrawn.clear();
    m_modified = false;
    if (inserting) {
        m_editRow = -1;
        m_insertAt = insertAt;
        m_state = DataState::Insert;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!field(i).calculated && field(i).defaultValue.isValid()) {
                m_buffer[i] = field(i).convert(field(i).defaultValue);
            }
        }
    } else {
        // An index into m_rows, not a view position.
        m_editRow = m_order[static_cast<std::size_t>(m_pos)];
        m_buffer = decodeAll(m_rows[static_cast<std::size_t>(m_editRow)].data.get());
        m_bufferDrawn = m_drawn.value(m_rows[static_cast<std::size_t>(m_editRow)].id);
        m_state = DataState::Edit;
    }
    if (!controlsDisabled()) {
        emit stateChanged();
    }
    if (inserting && onNewRecord) {
        onNewRecord(*this);
        // Values set by defaults and onNewRecord alone do not count as a user change.
        m_modified = false;
    }
}

void RecordSet::append()
{
    checkBrowse();
    // Inserts at the end of the view.
    startEdit(true, recordCount());
}

void RecordSet::insert()
{
    checkBrowse();
    // Inserts at the current position, or at 0 when there is none.
    startEdit(true, m_pos < 0 ? 0 : m_pos);
}

void RecordSet::edit()
{
    checkActive();
    // Already editing: nothing to do. With no current row, edit appends a new row instead.
    if (m_state == DataState::Edit || m_state == DataState::Insert) {
        return;
    }
    if (m_pos < 0) {
        append();
        return;
    }
    startEdit(false, -1);
}

int RecordSet::logIndexOf(quint32 row) const
{
    // m_logIndex maps row id to log position and is filled lazily from m_logIndexed onward, so
    // entries appended since the last call are indexed now. Each row has at most one log entry:
    // post logs a row only when it has none, and remove reuses the existing entry.
    if (m_logIndexed > m_log.size()) {
        logRemoved(); // removed without saying so: start again
    }
    for (; m_logIndexed < m_log.size(); ++m_logIndexed) {
        m_logIndex.insert(m_log[m_logIndexed].row, m_logIndexed);
    }
    return m_logIndex.value(row, -1);
}

void RecordSet::addEditor(QObject *owner, std::function<bool()> flush)
{
    // One entry per owner; it is also removed when the owner is destroyed.
    removeEditor(owner);
    m_editors.append({owner, std::move(flush)});
    connect(owner, &QObject::destroyed, this, [this, owner] { removeEditor(owner); });
}

void RecordSet::removeEditor(QObject *owner)
{
    // Walks backwards so removeAt does not skip the entry after a removed one.
    for (int i = static_cast<int>(m_editors.size()) - 1; i >= 0; --i) {
        if (m_editors[i].first == owner) {
            m_editors.removeAt(i);
        }
    }
}

void RecordSet::post()
{
    checkActive();
    if (m_state != DataState::Edit && m_state != DataState::Insert) {
        return;
    }
    // Iterates over a copy, since a flush may add or remove editors. An editor that returns false
    // stops the post silently, leaving the record in edit.
    for (const auto &editor : QVector(m_editors)) {
        if (!editor.second()) {
            throw ErroSilencioso();
        }
    }
    // Order of a post: editors flush, beforePost, unique-key check, encode, drawn marks, store the
    // row, signals, afterPost.
    if (beforePost) {
        beforePost(*this);
    }
    // The cache keeps its keys unique, like the unique index of a client data set.
    const bool inserindo = m_state == DataState::Insert;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field &f = field(i);
        if (!f.key || m_buffer[i].isNull()) {
            continue;
        }
        const bool inteira = f.type() == FieldType::Integer || f.type() == FieldType::LargeInt;
        bool repetida = false;
        // Integer keys of a new row are checked against hashed counts; other cases scan every live
        // row except the one being edited.
        if (inserindo && inteira) {
            repetida = chaveRepetida(i, m_buffer[i]);
        } else {
            for (std::size_t r = 0; r < m_rows.size() && !repetida; ++r) {
                if (m_rows[r].deleted || static_cast<int>(r) == m_editRow) {
                    continue;
                }
                repetida = compareValues(decode(m_rows[r].data.get(), i), m_buffer[i], false) == 0;
            }
        }
        if (repetida) {
            const Erro e(QStringLiteral("Key violation."));
            if (onPostError) {
                // onPostError is told first, then the refusal is thrown and the record stays in
                // edit.
                onPostError(*this, e, 9729);
            }
            throw Erro(QStringLiteral("Registro com este código já existe"));
        }
    }

    auto block = encode(m_buffer);
    int pos;
    // A new row's id is m_nextId, known before the row is pushed, so its drawn marks can be stored
    // under that id.
    const quint32 postedId = m_state == DataState::Insert ? m_nextId : m_rows[static_cast<std::size_t>(m_editRow)].id;
    if (m_bufferDrawn.isEmpty()) {
        m_drawn.remove(postedId);
    } else {
        m_drawn.insert(postedId, m_bufferDrawn);
    }
    m_bufferDrawn.clear();
    if (m_state == DataState::Insert) {
        Row r;
        r.id = m_nextId++;
        r.data = std::move(block);
        m_rows.push_back(std::move(r));
        // While the counts are valid they are kept current by adding the new row's key values;
        // m_chaves maps field to value to count.
        if (m_chavesValidas) {
            for (auto it = m_chaves.begin(); it != m_chaves.end(); ++it) {
                const QVariant v = m_buffer[it.key()];
                if (!v.isNull()) {
                    ++it.value()[v.toLongLong()];
                }
            }
        }
        const int index = static_cast<int>(m_rows.size()) - 1;
        m_log.append({m_rows.back().id, UpdateKind::Insert, nullptr});
        // With no index the row goes to its requested place, clamped to the view; with an index it
        // goes to its sorted place.
        pos = m_indexName.isEmpty() && m_indexFieldNames.isEmpty() ? std::clamp(m_insertAt, 0, recordCount())
                                                                   : sortedPosition(index);
        m_order.insert(m_order.begin() + pos, index);
        m_state = DataState::Browse;
        m_pos = pos;
        m_bof = m_eof = false;
        if (!controlsDisabled()) {
            emit rowInserted(pos);
        }
    } else {
        Row &r = m_rows[static_cast<std::size_t>(m_editRow)];
        // A Modify is logged only when something was assigned and the row has no log entry yet.
        // The copied block keeps the first-read values across later edits; a row logged as Insert
        // stays an Insert.
        if (m_modified && logIndexOf(r.id) < 0) {
            const std::size_t size = blockSize(r.data.get());
            std::shared_ptr<char[]> original(new char[size]);
            std::memcpy(original.get(), r.data.get(), size);
            m_log.append({r.id, UpdateKind::Modify, std::move(original)});
        }
        r.data = std::move(block);
        esquecerChaves();
        m_state = DataState::Browse;
        pos = m_pos;
        if (!m_indexName.isEmpty() || !m_indexFieldNames.isEmpty()) {
            // Keep the order: move the row where its new values belong.
            m_order.erase(m_order.begin() + pos);
            pos = sortedPosition(m_editRow);
            m_order.insert(m_order.begin() + pos, m_editRow);
            m_pos = pos;
            if (!controlsDisabled()) {
                emit layoutReset();
            }
        } else if (!controlsDisabled()) {
            emit rowChanged(pos);
        }
    }
    m_buffer.clear();
    m_editRow = -1;
    m_modified = false;
    if (!controlsDisabled()) {
        emit stateChanged();
        emit currentChanged(m_pos);
    }
    if (afterPost) {
        afterPost(*this);
    }
}

// When the counts are not valid, they are rebuilt from the live rows for each integer key field.
// Keys 1, 2 and 2 give {1: 1, 2: 2}, so inserting 2 is a repeat; a value that cannot be read as an
// integer is never a repeat.
bool RecordSet::chaveRepetida(int field, const QVariant &valor)
{
    if (!m_chavesValidas) {
        m_chaves.clear();
        for (int i = 0; i < fieldCount(); ++i) {
            const Field &f = this->field(i);
            if (f.key && (f.type() == FieldType::Integer || f.type() == FieldType::LargeInt)) {
                QHash<qint64, int> &valores = m_chaves[i];
                for (const Row &r : m_rows) {
                    if (!r.deleted) {
                        const QVariant v = decode(r.data.get(), i);
                        if (!v.isNull()) {
                            ++valores[v.toLongLong()];
                        }
                    }
                }
            }
        }
        m_chavesValidas = true;
    }
    bool ok = false;
    const qint64 chave = valor.toLongLong(&ok);
    return ok && m_chaves.value(field).value(chave) > 0;
}

void RecordSet::cancel()
{
    if (m_state != DataState::Edit && m_state != DataState::Insert) {
        return;
    }
    // An insert never added a row, so dropping the buffer is enough.
    m_buffer.clear();
    m_bufferDrawn.clear();
    m_editRow = -1;
    m_modified = false;
    m_state = DataState::Browse;
    if (!controlsDisabled()) {
        emit stateChanged();
        if (m_pos >= 0) {
            emit rowChanged(m_pos);
        }
        emit currentChanged(m_pos);
    }
}

void RecordSet::remove()
{
    checkActive();
    // Removing during an insert just cancels the insert; during an edit, the edit is cancelled and
    // the current row is deleted.
    if (m_state == DataState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataState::Edit) {
        cancel();
    }
    if (m_pos < 0) {
        throw Erro(QStringLiteral("Não há registro para excluir."));
    }
    if (beforeDelete) {
        beforeDelete(*this);
    }
    const int index = m_order[static_cast<std::size_t>(m_pos)];
    Row &r = m_rows[static_cast<std::size_t>(index)];
    const int logged = logIndexOf(r.id);
    // A row inserted since the last save simply leaves the log. A row already logged becomes a
    // Delete and keeps its original block; an unlogged row gets a Delete with a copy of its block.
    if (logged >= 0 && m_log[logged].kind == UpdateKind::Insert) {
        m_log.removeAt(logged); // never reached the server: nothing to send
        logRemoved();
    } else if (logged >= 0) {
        m_log[logged].kind = UpdateKind::Delete;
    } else {
        const std::size_t size = blockSize(r.data.get());
        std::shared_ptr<char[]> original(new char[size]);
        std::memcpy(original.get(), r.data.get(), size);
        m_log.append({r.id, UpdateKind::Delete, std::move(original)});
    }
    // The row stays in m_rows, marked deleted, so the other ids still index it correctly.
    r.deleted = true;
    esquecerChaves();
    m_drawn.remove(r.id);
    const int pos = m_pos;
    m_order.erase(m_order.begin() + pos);
    if (!controlsDisabled()) {
        emit rowRemoved(pos);
    }
    // The position stays at the same place, or moves to the new last row: deleting the last of 5
    // rows (position 4) leaves position 3; an empty set gives -1.
    m_pos = std::min(pos, recordCount() - 1);
    m_eof = m_order.empty();
    m_bof = m_order.empty();
    if (!controlsDisabled()) {
        emit currentChanged(m_pos);
    }
    if (afterDelete) {
        afterDelete(*this);
    }
}

// --- Change log --------------------------------------------------------------------------

void RecordSet::cancelUpdates()
{
    // Every logged row gets back its original block and deleted rows come back to life; inserted
    // rows are marked deleted. Then the log is emptied and the view rebuilt.
    m_drawn.clear(); // the logged rows go back to what was read
    esquecerChaves();
    if (m_state == DataState::Edit || m_state == DataState::Insert) {
        cancel();
    }
    for (const LogEntry &e : std::as_const(m_log)) {
        Row &r = m_rows[static_cast<std::size_t>(e.row - 1)];
        if (e.kind == UpdateKind::Insert) {
            r.deleted = true;
            continue;
        }
        const std::size_t size = blockSize(e.original.get());
        r.data = std::make_unique<char[]>(size);
        std::memcpy(r.data.get(), e.original.get(), size);
        r.deleted = false;
    }
    m_log.clear();
    logRemoved();
    reordenarVivas();
}

void RecordSet::reordenarVivas()
{
    // Rebuilds the view from the live rows, sorts it and clamps the position. The signals are sent
    // even while controls are disabled.
    m_order.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].deleted) {
            m_order.push_back(static_cast<int>(i));
        }
    }
    resort();
    m_pos = m_order.empty() ? -1 : std::clamp(m_pos, 0, recordCount() - 1);
    m_bof = m_eof = m_order.empty();
    emit layoutReset();
    emit currentChanged(m_pos);
}

void RecordSet::discardRows(const QVector<Bookmark> &rows)
{
    // Drops rows from the cache without logging a delete and removes their log entries, so the
    // server is not asked to change them. Unknown or already deleted bookmarks are skipped.
    checkBrowse();
    QSet<Bookmark> gone;
    for (const Bookmark b : rows) {
        const int index = rowIndexOf(b);
        if (index < 0) {
            continue;
        }
        m_rows[static_cast<std::size_t>(index)].deleted = true;
        m_drawn.remove(b);
        gone.insert(b);
    }
    if (gone.isEmpty()) {
        return;
    }
    esquecerChaves();
    m_log.removeIf([&gone](const LogEntry &e) { return gone.contains(e.row); });
    logRemoved();
    reordenarVivas();
}

void RecordSet::mergeChangeLog()
{
    // The current values become the read state; rows marked deleted stay deleted in m_rows.
    m_log.clear();
    logRemoved();
    m_drawn.clear();
}

int RecordSet::applyUpdates(int maxErrors)
{
    checkBrowse();
    // An empty log returns 0 without needing a provider; otherwise the result is whatever the
    // provider's apply returns.
    if (m_log.isEmpty()) {
        return 0;
    }
    if (!provider) {
        throw Erro(QStringLiteral("%1: sem provedor de dados.").arg(m_name));
    }
    return provider->apply(*this, maxErrors);
}

QVector<RecordSet::Change> RecordSet::changes() const
{
    QVector<Change> out;
    out.reserve(m_log.size());
    // Log order, which is the order in which each row was first changed.
    for (const LogEntry &e : m_log) {
        out.append({e.row, e.kind});
    }
    return out;
}

QVector<QVariant> RecordSet::rowValues(Bookmark row) const
{
    // Reads by id with no deleted check, so it also reads rows marked deleted, such as the rows of
    // Delete entries.
    return decodeAll(m_rows[static_cast<std::size_t>(row - 1)].data.get());
}

QVector<QVariant> RecordSet::originalValues(Bookmark row) const
{
    const int i = logIndexOf(row);
    // Insert entries have no original block, so they return the row's current values, as unlogged
    // rows do.
    if (i < 0 || !m_log[i].original) {
        return rowValues(row);
    }
    return decodeAll(m_log[i].original.get());
}

void RecordSet::selectChange(Bookmark row)
{
    // Until endChangeSelection, fieldValue and isDrawn read this row instead of the current one.
    m_context = &m_rows[static_cast<std::size_t>(row - 1)];
}

void RecordSet::endChangeSelection()
{
    m_context = nullptr;
}

void RecordSet::commitChange(Bookmark row)
{
    // The row is saved: its drawn marks and its log entry go.
    m_drawn.remove(row);
    const int i = logIndexOf(row);
    if (i >= 0) {
        m_log.removeAt(i);
        logRemoved();
    }
}

void RecordSet::commitChanges(const QVector<Bookmark> &rows)
{
    // The batch form: rebuilds the log without the given rows in a single pass.
    QSet<Bookmark> gone(rows.begin(), rows.end());
    for (Bookmark row : rows) {
        m_drawn.remove(row);
    }
    QVector<LogEntry> kept;
    for (const LogEntry &e : std::as_const(m_log)) {
        if (!gone.contains(e.row)) {
            kept.append(e);
        }
    }
    m_log.swap(kept);
    logRemoved();
}

void RecordSet::markDrawn(int field)
{
    // Drawn marks are kept in the buffer only while editing; post moves them to the row and cancel
    // drops them.
    if (m_state != DataState::Edit && m_state != DataState::Insert) {
        throw Erro(QStringLiteral("%1: o registro não está em edição.").arg(m_name));
    }
    m_bufferDrawn.insert(field);
}

bool RecordSet::isDrawn(int field) const
{
    // Same source order as fieldValue: the selected row, then the edit buffer, then the current
    // row.
    if (m_context) {
        return m_drawn.value(m_context->id).contains(field);
    }
    if (m_state == DataState::Edit || m_state == DataState::Insert) {
        return m_bufferDrawn.contains(field);
    }
    return m_drawn.value(bookmark()).contains(field);
}

QList<int> RecordSet::drawnFields(Bookmark row) const
{
    // Field numbers in ascending order.
    QList<int> out = m_drawn.value(row).values();
    std::sort(out.begin(), out.end());
    return out;
}

void RecordSet::replaceRow(Bookmark row, const QVector<QVariant> &values, bool notify)
{
    // Rewrites a live row's values without logging anything and without moving it in the sort
    // order; unknown or deleted rows are ignored.
    const int index = rowIndexOf(row);
    if (index < 0) {
        return;
    }
    m_rows[static_cast<std::size_t>(index)].data = encode(values);
    esquecerChaves();
    if (!notify || controlsDisabled()) {
        return;
    }
    const auto it = std::find(m_order.begin(), m_order.end(), index);
    if (it != m_order.end()) {
        emit rowChanged(static_cast<int>(it - m_order.begin()));
    }
}

void RecordSet::notifyValuesChanged()
{
    if (!controlsDisabled()) {
        emit valuesChanged();
    }
}

// --- Index ---------------------------------------------------------------------------------

IndexDef RecordSet::currentIndex() const
{
    // A named index that cannot be found falls back to the field-name index, which may be empty,
    // and then the view is sorted by storage order.
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &d : m_indexes) {
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                return d;
            }
        }
    }
    return IndexDef{QString(), m_indexFieldNames, QString(), QString()};
}

bool RecordSet::lessThan(int a, int b, const IndexDef &idx) const
{
    // Compares two m_rows indexes key field by key field, decoding the values on every comparison;
    // used to place a single row.
    for (const QString &name : splitNames(idx.fields)) {
        const Field &f = fieldByName(name);
        const int c = compareKey(decode(m_rows[static_cast<std::size_t>(a)].data.get(), f.index()),
                                 decode(m_rows[static_cast<std::size_t>(b)].data.get(), f.index()),
                                 listHas(idx.caseInsFields, name));
        if (c != 0) {
            return listHas(idx.descFields, name) ? c > 0 : c < 0;
        }
    }
    return false;
}

void RecordSet::resort()
{
    const IndexDef idx = currentIndex();
    const QStringList names = splitNames(idx.fields);
    // With no key fields, the view is storage order, which is load and insert order.
    if (names.isEmpty()) {
        std::sort(m_order.begin(), m_order.end());
        return;
    }
    struct Key {
        int index;
        bool desc;
        bool ci;
        bool calc;
    };
    QVector<Key> keys;
    for (const QString &n : names) {
        const Field &f = fieldByName(n);
        keys.append({f.index(), listHas(idx.descFields, n), listHas(idx.caseInsFields, n), f.calculated});
    }
    // Extract the keys once (text keys as strings, so comparing them costs
    // no conversion; case-insensitive text as its rank in the pt-BR
    // collation), then sort positions by them.
    std::sort(m_order.begin(), m_order.end());
    // m_order was just sorted by row index, so with the stable sort below, rows with equal keys
    // stay in storage order.
    const std::size_t n = m_order.size();
    struct Column {
        std::vector<QString> text;
        std::vector<QVariant> other;
        std::vector<int> rank;
        bool isText = false;
    };
    std::vector<Column> columns(static_cast<std::size_t>(keys.size()));
    for (int k = 0; k < keys.size(); ++k) {
        Column &c = columns[static_cast<std::size_t>(k)];
        c.isText = field(keys[k].index).isText();
        (c.isText ? c.text.resize(n) : c.other.resize(n));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Row &r = m_rows[static_cast<std::size_t>(m_order[i])];
        for (int k = 0; k < keys.size(); ++k) {
            QVariant v;
            // Calculated keys are computed through m_context, one row at a time.
            if (keys[k].calc) {
                m_context = &r;
                v = fieldValue(keys[k].index);
                m_context = nullptr;
            } else {
                v = decode(r.data.get(), keys[k].index);
            }
            Column &c = columns[static_cast<std::size_t>(k)];
            if (c.isText) {
                c.text[i] = v.toString(); // a null value stays a null string
            } else {
                c.other[i] = std::move(v);
            }
        }
    }
    for (int k = 0; k < keys.size(); ++k) {
        Column &c = columns[static_cast<std::size_t>(k)];
        // For case-insensitive text keys, the ranks take the place of the strings and the strings
        // are released.
        if (c.isText && keys[k].ci) {
            c.rank = ranksPtBr(c.text);
            c.text = {};
        }
    }
    std::vector<int> perm(n);
    for (std::size_t i = 0; i < n; ++i) {
        perm[i] = static_cast<int>(i);
    }
    // A descending key reverses the comparison, so nulls come first ascending and last descending.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        for (int k = 0; k < keys.size(); ++k) {
            const Column &col = columns[static_cast<std::size_t>(k)];
            int c;
            if (!col.rank.empty()) {
                const int x = col.rank[static_cast<std::size_t>(a)];
                const int y = col.rank[static_cast<std::size_t>(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else if (col.isText) {
                const QString &x = col.text[static_cast<std::size_t>(a)];
                const QString &y = col.text[static_cast<std::size_t>(b)];
                c = (x.isNull() || y.isNull()) ? (x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1))
                                               : x.compare(y, Qt::CaseSensitive);
            } else {
                c = compareValues(col.other[static_cast<std::size_t>(a)], col.other[static_cast<std::size_t>(b)], false);
            }
            if (c != 0) {
                return keys[k].desc ? c > 0 : c < 0;
            }
        }
        return false;
    });
    // perm lists view positions; this maps them back to row indexes.
    std::vector<int> sorted(n);
    for (std::size_t i = 0; i < n; ++i) {
        sorted[i] = m_order[static_cast<std::size_t>(perm[i])];
    }
    m_order.swap(sorted);
}

int RecordSet::sortedPosition(int rowIndex) const
{
    const IndexDef idx = currentIndex();
    // Assumes the view is already sorted by this index; a row with equal keys goes after the
    // existing ones. Keys 1, 3, 3, 5 and a new 3 give position 3.
    const auto it = std::upper_bound(m_order.begin(), m_order.end(), rowIndex,
                                     [&](int a, int b) { return lessThan(a, b, idx); });
    return static_cast<int>(it - m_order.begin());
}

void RecordSet::setIndexFieldNames(const QString &fields)
{
    // Replaces any named index. While closed the value is only stored; while open, a pending edit
    // is posted, the view is sorted again and the current row is kept by its bookmark.
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (!active()) {
        return; // takes effect when the set is opened
    }
    checkBrowse();
    const Bookmark b = bookmark();
    resort();
    emit layoutReset();
    if (b) {
        gotoBookmark(b);
    }
}

QString RecordSet::indexFieldNames() const
{
    // Empty while a named index is active.
    return m_indexName.isEmpty() ? m_indexFieldNames : QString();
}

void RecordSet::addIndex(const IndexDef &def)
{
    // Replaces an index with the same name (case-insensitive); the view is not sorted again here.
    deleteIndex(def.name);
    m_indexes.append(def);
}

void RecordSet::deleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexes.removeAt(i);
            // Deleting the active index clears its name, but the view keeps its order until it is
            // next sorted.
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
                m_indexName.clear();
            }
            return;
        }
    }
}

void RecordSet::setIndexName(const QString &name)
{
    if (active()) {
        checkBrowse();
    }
    const Bookmark b = active() ? bookmark() : 0;
    m_indexName = name;
    if (!name.isEmpty()) {
        // An empty name goes back to the field-name index, and m_indexFieldNames is left as it is.
        m_indexFieldNames.clear();
    }
    if (active()) {
        resort();
        emit layoutReset();
        if (b) {
            gotoBookmark(b);
        }
    }
}

// --- Controls --------------------------------------------------------------------------------

void RecordSet::disableControls()
{
    // Calls can nest; each needs a matching enableControls.
    ++m_disabled;
}

void RecordSet::enableControls()
{
    // Only the last matching call emits, resetting views to the current state; extra calls are
    // ignored.
    if (m_disabled > 0 && --m_disabled == 0) {
        emit layoutReset();
        emit stateChanged();
        emit currentChanged(m_pos);
    }
}

void RecordSet::focusField(int field)
{
    // Only emits the request; whichever control shows the field acts on it.
    emit focusRequested(field);
}
