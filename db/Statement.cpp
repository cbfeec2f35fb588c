/*
 * Wraps one prepared Firebird statement for a Connection. prepare rewrites named parameters to
 * positional ones and reads the server's input and output metadata. setParam fills the values, and
 * execute encodes them into an input message and runs the statement, either in the connection's
 * explicit transaction or in a short one of its own. next and decodeRow turn each output buffer
 * into QVariants that value() and row() read. An own transaction stays open while a cursor or a
 * pending singleton row is unread, and finish commits it when the result is used up or close runs.
 * Handles belong to one connection generation and are prepared again after the connection attaches
 * anew.
 */
#include "db/Statement.h"

#include "base/Currency.h"
#include "db/Connection.h"
#include "db/FbApi.h"
#include "db/NamedParams.h"
#include "db/Win1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <ibase.h>

#include <cstddef>
#include <cstring>

using namespace Firebird;

namespace db {
namespace {

// Firebird character set ids written into message layouts: OCTETS for raw bytes, WIN1252 for text
// that passes through toWin1252 and fromWin1252.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;
// Longest text a VARYING parameter may carry here; buildInput refuses longer ones.
constexpr unsigned kMaxVarchar = 32765;

// A negative scale marks a fixed-point value, reported as Currency: an INT64 with scale -2 gives
// Currency, and the same type with scale 0 gives BigInt. Blob subtype 1 is text. Any type not
// listed, such as CHAR or VARCHAR, is Text.
Column::Kind kindOf(unsigned type, int subType, int scale)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? Column::Kind::Currency : Column::Kind::Integer;
    case SQL_INT64:
        return scale < 0 ? Column::Kind::Currency : Column::Kind::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Column::Kind::Double;
    case SQL_TYPE_DATE:
        return Column::Kind::Date;
    case SQL_TYPE_TIME:
        return Column::Kind::Time;
    case SQL_TIMESTAMP:
        return Column::Kind::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? Column::Kind::TextBlob : Column::Kind::Blob;
    case SQL_BOOLEAN:
        return Column::Kind::Boolean;
    case SQL_NULL:
        return Column::Kind::Null;
    default:
        return Column::Kind::Text;
    }
}

ISC_DATE encodeDate(const QDate &d)
{
    return fb::util()->encodeDate(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                                  static_cast<unsigned>(d.day()));
}

ISC_TIME encodeTime(const QTime &t)
{
    // Firebird time fractions are tenths of a millisecond, so 250 ms is passed as 2500; decodeTime
    // divides by 10 again and drops anything below a millisecond.
    return fb::util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                  static_cast<unsigned>(t.second()), static_cast<unsigned>(t.msec()) * 10);
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day));
}

QTime decodeTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, f = 0;
    fb::util()->decodeTime(t, &h, &m, &s, &f);
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f / 10));
}

// Reads the whole blob in chunks of 32768 bytes. RESULT_SEGMENT means the chunk was filled and
// more of the segment follows, so it appends just like RESULT_OK. Any other result ends the loop.
QByteArray readBlob(IAttachment *att, ITransaction *tra, const ISC_QUAD &id)
{
    return fb::call([&](auto *s) {
        ISC_QUAD blobId = id;
        IBlob *blob = att->openBlob(s, tra, &blobId, 0, nullptr);
        QByteArray data;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(s, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                data.append(chunk, static_cast<qsizetype>(got));
                continue;
            }
            break;
        }
        blob->close(s);
        return data;
    });
}

// Writes data in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464. Empty
// data gives an empty blob. The returned id is what the input message carries.
ISC_QUAD writeBlob(IAttachment *att, ITransaction *tra, const QByteArray &data)
{
    return fb::call([&](auto *s) {
        ISC_QUAD id;
        IBlob *blob = att->createBlob(s, tra, &id, 0, nullptr);
        qsizetype pos = 0;
        while (pos < data.size()) {
            const auto n = static_cast<unsigned>(qMin<qsizetype>(32768, data.size() - pos));
            blob->putSegment(s, n, data.constData() + pos);
            pos += n;
        }
        blob->close(s);
        return id;
    });
}

} // namespace

// Case-insensitive match on the column alias; the first match wins, and -1 when none matches.
int QueryResult::indexOf(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

Statement::Statement(Connection &connection) : m_conn(connection)
{
}

Statement::Statement(Connection &connection, const QString &sql) : m_conn(connection)
{
    prepare(sql);
}

Statement::~Statement()
{
    // A destructor must not throw, so a failure while closing, such as a failed commit, is dropped
    // here.
    try {
        close();
    } catch (...) {
    }
    if (m_boundMeta) {
        m_boundMeta->release();
    }
    if (m_inMeta) {
        m_inMeta->release();
    }
    if (m_outMeta) {
        m_outMeta->release();
    }
    if (m_stmt) {
        m_stmt->release();
    }
}

// m_names lists the placeholder names in order, so a name used twice appears twice; every value
// starts out null. A lost connection is repaired by one reconnect and one retry, and only when no
// transaction is open.
void Statement::prepare(const QString &sql)
{
    close();
    m_sql = sql;
    const PositionalSql p = toPositional(sql);
    m_positionalSql = p.sql;
    m_names = p.names;
    m_values = QVector<QVariant>(m_names.size());
    try {
        prepareHandle();
    } catch (const DbError &e) {
        if (!e.isConnectionLost() || m_conn.inTransaction()) {
            throw;
        }
        m_conn.reconnect();
        prepareHandle();
    }
}

// Releases any earlier handles, so it can run again when execute finds a newer connection
// generation.
void Statement::prepareHandle()
{
    if (!m_conn.isOpen()) {
        throw DbError(QStringLiteral("Sem conexão com o banco de dados."));
    }
    if (m_boundMeta) {
        m_boundMeta->release();
        m_boundMeta = nullptr;
    }
    // Clearing the signature together with m_boundMeta makes buildInput build a new layout from
    // the new metadata.
    m_boundSignature.clear();
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        m_stmt->release();
        m_stmt = nullptr;
    }
    // The SQL text goes to the server as WIN1252 bytes.
    const QByteArray text = toWin1252(m_positionalSql);
    // Preparing needs a transaction; a short one is enough.
    ITransaction *tra = m_conn.explicitTransaction();
    // Only a transaction started here is committed or rolled back here; the connection's explicit
    // one is left untouched.
    ITransaction *own = tra ? nullptr : m_conn.beginTransaction();
    try {
        fb::call([&](auto *s) {
            m_stmt = m_conn.attachment()->prepare(s, tra ? tra : own, 0, text.constData(), SQL_DIALECT_V6,
                                                  IStatement::PREPARE_PREFETCH_METADATA);
            m_type = m_stmt->getType(s);
            m_inMeta = m_stmt->getInputMetadata(s);
            m_outMeta = m_stmt->getOutputMetadata(s);
        });
        if (own) {
            fb::call([&](auto *s) { own->commit(s); });
        }
    } catch (...) {
        if (own) {
            try {
                fb::call([&](auto *s) { own->rollback(s); });
            } catch (...) {
            }
        }
        throw;
    }
    // Remembers which attachment this handle belongs to; execute compares this value to prepare
    // again after a reconnect.
    m_generation = m_conn.generation();

    // Each entry of m_values feeds one server parameter, so the server's count must equal the
    // number of placeholders found.
    if (static_cast<int>(fb::call([&](auto *s) { return m_inMeta->getCount(s); })) != m_names.size()) {
        throw DbError(QStringLiteral("Número de parâmetros não confere com o comando: %1").arg(m_sql));
    }

    // Output layout and column descriptions.
    m_columns.clear();
    m_outFields.clear();
    fb::call([&](auto *s) {
        const unsigned count = m_outMeta->getCount(s);
        // Output values are decoded in place from this buffer, at the offsets recorded for each
        // field.
        m_outBuffer = QByteArray(static_cast<qsizetype>(m_outMeta->getMessageLength(s)), '\0');
        for (unsigned i = 0; i < count; ++i) {
            OutField f;
            f.type = m_outMeta->getType(s, i);
            f.subType = m_outMeta->getSubType(s, i);
            f.scale = m_outMeta->getScale(s, i);
            f.charset = m_outMeta->getCharSet(s, i);
            f.offset = m_outMeta->getOffset(s, i);
            f.nullOffset = m_outMeta->getNullOffset(s, i);
            f.length = m_outMeta->getLength(s, i);
            m_outFields.append(f);
            Column c;
            c.name = QString::fromUtf8(m_outMeta->getAlias(s, i));
            c.field = QString::fromUtf8(m_outMeta->getField(s, i));
            c.relation = QString::fromUtf8(m_outMeta->getRelation(s, i));
            c.kind = kindOf(f.type, f.subType, f.scale);
            c.length = static_cast<int>(f.length);
            c.scale = f.scale;
            c.nullable = m_outMeta->isNullable(s, i);
            m_columns.append(c);
        }
    });
    m_row = QVector<QVariant>(m_columns.size());
}

bool Statement::hasParam(const QString &name) const
{
    // Names are stored upper-case, so lookups ignore case.
    return m_names.contains(name.toUpper());
}

// Every occurrence of the name is set, because a name used twice in the text becomes two
// positional parameters.
void Statement::setParam(const QString &name, const QVariant &value)
{
    const QString upper = name.toUpper();
    bool found = false;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == upper) {
            m_values[i] = value;
            found = true;
        }
    }
    if (!found) {
        throw DbError(QStringLiteral("Parâmetro não encontrado: %1").arg(name));
    }
}

// Positional index, counted from 0 over all placeholders.
void Statement::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= m_values.size()) {
        throw DbError(QStringLiteral("Parâmetro fora da faixa: %1").arg(index));
    }
    m_values[index] = value;
}

void Statement::setParams(const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        setParam(it.key(), it.value());
    }
}

void Statement::clearParams()
{
    // Keeps the number of values and makes each one null.
    m_values.fill(QVariant());
}

int Statement::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

// Builds the input message for the current values. Blob parameters are written to the server here,
// inside `tra`.
void Statement::buildInput(ITransaction *tra)
{
    // The message describes each value in its own type; the server converts
    // it to the parameter's type. The layout is rebuilt only when the kinds
    // (or the text sizes) change, so repeated executions stay cheap.
    const int n = static_cast<int>(m_values.size());
    struct In {
        unsigned type;
        int scale;
        unsigned length;
        unsigned charset;
        bool null;
    };
    QVector<In> ins(n);
    QVector<QByteArray> texts(n);
    QByteArray signature;
    fb::call([&](auto *s) {
        for (int i = 0; i < n; ++i) {
            const QVariant &v = m_values[i];
            const unsigned origType = m_inMeta->getType(s, static_cast<unsigned>(i));
            In in{origType, m_inMeta->getScale(s, static_cast<unsigned>(i)), m_inMeta->getLength(s, static_cast<unsigned>(i)),
                  m_inMeta->getCharSet(s, static_cast<unsigned>(i)), v.isNull()};
            if (!in.null) {
                const int t = v.metaType().id();
                // Currency goes as its raw() value in an INT64 with scale -4, so a raw value of
                // 12345 reaches the server as 1.2345.
                if (t == qMetaTypeId<Currency>()) {
                    in = {SQL_INT64, -4, 8, 0, false};
                } else if (origType == SQL_BLOB) {
                    in = {SQL_BLOB, 0, 8, 0, false};
                } else {
                    switch (t) {
                    case QMetaType::Int:
                    case QMetaType::Short:
                    case QMetaType::UShort:
                    case QMetaType::UInt:
                    case QMetaType::LongLong:
                    case QMetaType::ULongLong:
                    case QMetaType::Long:
                        in = {SQL_INT64, 0, 8, 0, false};
                        break;
                    case QMetaType::Double:
                    case QMetaType::Float:
                        in = {SQL_DOUBLE, 0, 8, 0, false};
                        break;
                    case QMetaType::Bool:
                        in = {SQL_BOOLEAN, 0, 1, 0, false};
                        break;
                    case QMetaType::QDate:
                        in = {SQL_TYPE_DATE, 0, 4, 0, false};
                        break;
                    case QMetaType::QTime:
                        in = {SQL_TYPE_TIME, 0, 4, 0, false};
                        break;
                    case QMetaType::QDateTime:
                        in = {SQL_TIMESTAMP, 0, 8, 0, false};
                        break;
                    case QMetaType::QByteArray:
                        texts[i] = v.toByteArray();
                        in = {SQL_VARYING, 0, static_cast<unsigned>(texts[i].size()), kCharsetOctets, false};
                        break;
                    // Any other value type travels as WIN1252 text, and the server converts it to
                    // the parameter's type.
                    default:
                        texts[i] = toWin1252(v.toString());
                        in = {SQL_VARYING, 0, static_cast<unsigned>(texts[i].size()), kCharsetWin1252, false};
                        break;
                    }
                    if (in.type == SQL_VARYING) {
                        if (in.length > kMaxVarchar) {
                            throw DbError(QStringLiteral("Texto longo demais para o parâmetro %1.").arg(i + 1));
                        }
                        // Keep the layout stable across rows of one size class.
                        const bool textParam = origType == SQL_VARYING || origType == SQL_TEXT;
                        const unsigned declared = m_inMeta->getLength(s, static_cast<unsigned>(i));
                        // Text parameters use at least their declared length and others at least
                        // 32 bytes, so values of varying length share one layout. For a 40-byte
                        // VARCHAR parameter, 'ab' and 'abcdef' both give length 40 and the same
                        // signature.
                        in.length = textParam ? qMax(in.length, declared) : qMax(in.length, 32u);
                    }
                }
            }
            ins[i] = in;
            // The signature is each parameter's type, scale, length and character set, without the
            // null flag. A change to any of them forces a new layout.
            signature.append(reinterpret_cast<const char *>(&in), offsetof(In, null));
        }

        // Without parameters no message is built, and the statement runs with null input metadata
        // and buffer.
        if (n == 0) {
            return;
        }
        if (!m_boundMeta || signature != m_boundSignature) {
            if (m_boundMeta) {
                m_boundMeta->release();
                m_boundMeta = nullptr;
            }
            IMetadataBuilder *b = m_inMeta->getBuilder(s);
            for (int i = 0; i < n; ++i) {
                const auto u = static_cast<unsigned>(i);
                // An odd type code marks the field nullable, which makes the server read the null
                // flag written below.
                b->setType(s, u, ins[i].type | 1u);
                // The parameter's own blob subtype is kept, so a text blob stays text.
                b->setSubType(s, u, ins[i].type == SQL_BLOB ? m_inMeta->getSubType(s, u) : 0);
                b->setLength(s, u, ins[i].length);
                b->setScale(s, u, ins[i].scale);
                if (ins[i].type == SQL_VARYING || ins[i].type == SQL_TEXT) {
                    b->setCharSet(s, u, ins[i].charset);
                }
            }
            m_boundMeta = b->getMetadata(s);
            b->release();
            m_boundSignature = signature;
            // The buffer is resized only together with the layout; later runs overwrite it field
            // by field.
            m_inBuffer = QByteArray(static_cast<qsizetype>(m_boundMeta->getMessageLength(s)), '\0');
        }

        char *buf = m_inBuffer.data();
        for (int i = 0; i < n; ++i) {
            const auto u = static_cast<unsigned>(i);
            const unsigned off = m_boundMeta->getOffset(s, u);
            auto *nullFlag = reinterpret_cast<short *>(buf + m_boundMeta->getNullOffset(s, u));
            *nullFlag = ins[i].null ? -1 : 0;
            if (ins[i].null) {
                continue;
            }
            const QVariant &v = m_values[i];
            char *p = buf + off;
            switch (ins[i].type) {
            case SQL_INT64: {
                // Scale -4 arises here only from the Currency branch; plain integers carry scale
                // 0.
                const qint64 x = ins[i].scale == -4 ? v.value<Currency>().raw() : v.toLongLong();
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_BOOLEAN:
                *p = v.toBool() ? 1 : 0;
                break;
            case SQL_TYPE_DATE: {
                const ISC_DATE d = encodeDate(v.toDate());
                std::memcpy(p, &d, 4);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = encodeTime(v.toTime());
                std::memcpy(p, &t, 4);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(p, &ts, 8);
                break;
            }
            case SQL_BLOB: {
                const QByteArray data = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray()
                                                                                   : toWin1252(v.toString());
                const ISC_QUAD id = writeBlob(m_conn.attachment(), tra, data);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_VARYING: {
                // Two-byte length prefix, then the bytes. The length fits because it was checked
                // against kMaxVarchar.
                const auto len = static_cast<unsigned short>(texts[i].size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, texts[i].constData(), len);
                break;
            }
            default:
                break;
            }
        }
    });
}

// Closes the previous result first, which commits an own transaction left open by an unread
// cursor.
void Statement::execute()
{
    if (!m_stmt) {
        throw DbError(QStringLiteral("Comando não preparado."));
    }
    close();
    // Runs at most twice: the first pass has again true, and a retry is allowed only from that
    // pass.
    for (bool again = true;; again = false) {
        bool sent = false;
        try {
            if (m_generation != m_conn.generation()) {
                prepareHandle();
            }
            executeOnce(sent);
            return;
        } catch (const DbError &e) {
            if (!e.isConnectionLost() || m_conn.inTransaction()) {
                throw;
            }
            if (sent) {
                // Only the answer may be missing: the server may have run the
                // statement and committed it, and running it again would write
                // it twice. The next statement attaches again.
                throw DbError::linkLostAfterSending(e);
            }
            if (!again) {
                throw;
            }
            // The link was lost before the statement left (it showed when the
            // transaction started or the statement was prepared): attach
            // again and run it once more.
            m_conn.reconnect();
        }
    }
}

// `sent` turns true just before the statement goes to the server. A failure while starting the
// transaction or building the input leaves it false, which lets execute retry.
void Statement::executeOnce(bool &sent)
{
    ITransaction *tra = m_conn.explicitTransaction();
    if (!tra) {
        m_ownTransaction = m_conn.beginTransaction();
        tra = m_ownTransaction;
    }
    try {
        buildInput(tra);
        // SELECT statements open a cursor. Any other statement with output columns, such as one
        // with RETURNING, yields a single row in m_outBuffer at once.
        const bool selectLike = m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
        sent = true;
        fb::call([&](auto *s) {
            if (selectLike) {
                m_cursor = m_stmt->openCursor(s, tra, m_boundMeta, m_boundMeta ? m_inBuffer.data() : nullptr, m_outMeta, 0);
                m_rowsAffected = 0;
            } else {
                const bool hasOut = !m_columns.isEmpty();
                m_stmt->execute(s, tra, m_boundMeta, m_boundMeta ? m_inBuffer.data() : nullptr, hasOut ? m_outMeta : nullptr,
                                hasOut ? m_outBuffer.data() : nullptr);
                m_pendingSingleton = hasOut;
                const ISC_UINT64 affected = m_stmt->getAffectedRecords(s);
                m_rowsAffected = static_cast<int>(affected);
            }
        });
        // With neither a cursor nor a row the statement is done and its own transaction is
        // committed now. A singleton row is decoded first, since its blobs must be read while the
        // transaction lives. A cursor keeps the transaction open until next() reaches the end or
        // close() runs.
        if (!m_cursor && !m_pendingSingleton) {
            finish(true);
        } else if (m_pendingSingleton) {
            // Decode now: the row must be read before the transaction ends.
            decodeRow();
            finish(true);
        }
    } catch (...) {
        // Rolls back an own transaction, then passes the error on.
        finish(false);
        throw;
    }
}

// A singleton row is handed out once. For a cursor, reaching the end or failing to fetch closes
// it, which commits an own transaction.
bool Statement::next()
{
    if (m_pendingSingleton) {
        m_pendingSingleton = false;
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    if (!m_cursor) {
        return false;
    }
    try {
        const int r = fb::call([&](auto *s) { return m_cursor->fetchNext(s, m_outBuffer.data()); });
        if (r == IStatus::RESULT_OK) {
            decodeRow();
            m_hasRow = true;
            return true;
        }
        close();
        return false;
    } catch (...) {
        close();
        throw;
    }
}

void Statement::decodeRow()
{
    const char *buf = m_outBuffer.constData();
    // Blobs are read in the transaction that produced the row.
    ITransaction *tra = m_ownTransaction ? m_ownTransaction : m_conn.explicitTransaction();
    for (int i = 0; i < m_outFields.size(); ++i) {
        const OutField &f = m_outFields[i];
        // A nonzero null flag means SQL NULL.
        if (*reinterpret_cast<const short *>(buf + f.nullOffset)) {
            m_row[i] = QVariant();
            continue;
        }
        const char *p = buf + f.offset;
        QVariant &out = m_row[i];
        switch (f.type) {
        case SQL_TEXT:
            // CHAR values come padded to their full declared length, and the padding is kept.
            out = f.charset == kCharsetOctets ? QVariant(QByteArray(p, f.length)) : QVariant(fromWin1252(p, f.length));
            break;
        case SQL_VARYING: {
            unsigned short len = 0;
            std::memcpy(&len, p, 2);
            out = f.charset == kCharsetOctets ? QVariant(QByteArray(p + 2, len)) : QVariant(fromWin1252(p + 2, len));
            break;
        }
        case SQL_SHORT: {
            qint16 x;
            std::memcpy(&x, p, 2);
            // For a scale of -2, a stored 12345 becomes Currency::fromScaled(12345, 2).
            out = f.scale < 0 ? QVariant::fromValue(Currency::fromScaled(x, -f.scale)) : QVariant(int(x));
            break;
        }
        case SQL_LONG: {
            qint32 x;
            std::memcpy(&x, p, 4);
            out = f.scale < 0 ? QVariant::fromValue(Currency::fromScaled(x, -f.scale)) : QVariant(int(x));
            break;
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, p, 8);
            out = f.scale < 0 ? QVariant::fromValue(Currency::fromScaled(x, -f.scale)) : QVariant(qlonglong(x));
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, 4);
            out = double(x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, 8);
            out = x;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, 4);
            out = decodeDate(d);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, 4);
            out = decodeTime(t);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, 8);
            out = QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
            break;
        }
        case SQL_BOOLEAN:
            out = *p != 0;
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            const QByteArray data = readBlob(m_conn.attachment(), tra, id);
            // Subtype 1 blobs are text in WIN1252; other blobs stay bytes.
            out = f.subType == 1 ? QVariant(fromWin1252(data)) : QVariant(data);
            break;
        }
        default:
            out = QVariant();
            break;
        }
    }
}

// Acts only on the statement's own transaction. The pointer is cleared first, so later calls do
// nothing. If the commit or rollback fails, a rollback is tried, and a handle that cannot even be
// rolled back is released. The error is raised again only on the success path; a failure while
// rolling back is dropped, as another error is already on its way.
void Statement::finish(bool success)
{
    if (!m_ownTransaction) {
        return;
    }
    ITransaction *tra = m_ownTransaction;
    m_ownTransaction = nullptr;
    try {
        fb::call([&](auto *s) {
            if (success) {
                tra->commit(s);
            } else {
                tra->rollback(s);
            }
        });
    } catch (...) {
        try {
            fb::call([&](auto *s) { tra->rollback(s); });
        } catch (...) {
            tra->release();
        }
        if (success) {
            throw;
        }
    }
}

// Also runs from prepare, execute and the destructor. A cursor that fails to close is released,
// and the own transaction is committed even when rows remained unread.
void Statement::close()
{
    m_pendingSingleton = false;
    m_hasRow = false;
    if (m_cursor) {
        IResultSet *c = m_cursor;
        m_cursor = nullptr;
        try {
            fb::call([&](auto *s) { c->close(s); });
        } catch (...) {
            c->release();
        }
    }
    finish(true);
}

QVariant Statement::value(int column) const
{
    // An index out of range gives a null QVariant instead of an error.
    return column >= 0 && column < m_row.size() ? m_row[column] : QVariant();
}

// Unlike the index form, an unknown name raises DbError.
QVariant Statement::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0) {
        throw DbError(QStringLiteral("Campo não encontrado: %1").arg(name));
    }
    return m_row[i];
}

QString Statement::plan() const
{
    if (!m_stmt) {
        return QString();
    }
    // Passing false asks for the plan in its short form; an unprepared statement gives an empty
    // text.
    return fb::call([&](auto *s) { return QString::fromUtf8(m_stmt->getPlan(s, false)); }).trimmed();
}

QVector<QVariant> Statement::row() const
{
    return m_row;
}

// Executes and reads every row. The last next() closes the cursor, which commits an own
// transaction.
QueryResult Statement::fetchAll()
{
    execute();
    QueryResult r;
    r.columns = m_columns;
    while (next()) {
        r.rows.append(m_row);
    }
    return r;
}

} // namespace db
