#include "dataset/Provider.h"

#include <QScopeGuard>

#include "base/Ui.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QRegularExpression>
#include <QThread>

#include <optional>

Provider::Provider(db::Connection &connection, QString table) : table(std::move(table)), m_conn(connection)
{
}

Provider::~Provider() = default;

FieldType Provider::typeOf(const db::Column &c)
{
    using K = db::Column::Kind;
    switch (c.kind) {
    case K::Integer:
        return FieldType::Integer;
    case K::BigInt:
        return FieldType::LargeInt;
    case K::Currency:
        return FieldType::Currency;
    case K::Double:
        return FieldType::Float;
    case K::TextBlob:
        return FieldType::Memo;
    case K::Blob:
        return FieldType::Blob;
    case K::Date:
        return FieldType::Date;
    case K::Time:
        return FieldType::Time;
    case K::Timestamp:
        return FieldType::DateTime;
    case K::Boolean:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

int Provider::sizeOf(const db::Column &c)
{
    return c.kind == db::Column::Kind::Text ? c.length : 0;
}

int Provider::scaleOf(const db::Column &c)
{
    return c.kind == db::Column::Kind::Currency ? -c.scale : 0;
}

const QHash<QString, QVariant> &Provider::columnDefaults()
{
    // The generic query points its provider at the table of each query run.
    if (m_defaultsTable == table || table.isEmpty()) {
        return m_defaults;
    }
    m_defaultsTable = table;
    m_defaults.clear();
    // Literal column defaults ('SP', 0, 'S') become the new-row values of the
    // fields; expressions such as CURRENT_DATE are left to the record rules.
    static const QRegularExpression literal(QStringLiteral(R"(^\s*DEFAULT\s+(?:'((?:[^']|'')*)'|(-?\d+(?:\.\d+)?))\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto r = m_conn.query(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :T"),
        {{QStringLiteral("T"), table}});
    for (const auto &row : r.rows) {
        const auto m = literal.match(row[1].toString());
        if (!m.hasMatch()) {
            continue;
        }
        m_defaults.insert(row[0].toString(), m.capturedLength(1) || m.captured(2).isEmpty()
                                                 ? QVariant(m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")))
                                                 : QVariant(m.captured(2)));
    }
    return m_defaults;
}

void Provider::defineFields(RecordSet &rs, const QVector<db::Column> &columns)
{
    rs.clearFields();
    const auto &defaults = columnDefaults();
    for (const db::Column &c : columns) {
        Field &f = rs.addField(c.name, typeOf(c), sizeOf(c));
        f.scale = scaleOf(c);
        f.origin = c.relation.isEmpty() ? QString() : c.relation + u'.' + c.field;
        f.written = !table.isEmpty() && c.relation == table && c.field == c.name;
        f.key = f.written && c.name == QLatin1String("ID");
        f.serverFilled = f.written && (c.name == QLatin1String("ID") || c.name == QLatin1String("CODIGO"));
        f.required = f.written && !c.nullable && !f.serverFilled;
        if (f.written && defaults.contains(c.name)) {
            f.defaultValue = defaults.value(c.name);
        }
        f.displayLabel = label ? label(c.name) : c.name;
        // Characters a grid column shows by default: text by its size (up to 40).
        switch (f.type()) {
        case FieldType::String:
            f.displayWidth = qBound(4, f.size(), 40);
            break;
        case FieldType::Date:
            f.displayWidth = 10;
            break;
        case FieldType::DateTime:
            f.displayWidth = 19;
            break;
        case FieldType::Currency:
        case FieldType::Float:
            f.displayWidth = 12;
            break;
        default:
            f.displayWidth = 8;
            break;
        }
    }
    if (rs.onFieldsDefined) {
        rs.onFieldsDefined(rs);
    }
}

db::Statement &Provider::prepared(const RecordSet &rs)
{
    // The statement stays prepared for the next open of the same text (a
    // look-up typed again and again, a search run once more).
    if (!m_select || m_select->sql() != rs.commandText) {
        m_select.reset();
        m_select = std::make_unique<db::Statement>(m_conn, rs.commandText);
    }
    return *m_select;
}

QVector<int> Provider::adoptColumns(RecordSet &rs, const db::Statement &st)
{
    const QVector<db::Column> &columns = st.columns();

    // Keep the fields (and the rules, labels and events attached to them)
    // when the statement returns the same columns with the same definitions;
    // define them anew otherwise. A column that kept its name but changed its
    // type, size or scale (the generic query and the reports run one
    // statement after another) needs a field of its own type: its values are
    // never squeezed into the old one.
    QVector<int> map(rs.fieldCount(), -1);
    bool same = rs.fieldCount() > 0;
    int stored = 0;
    for (int i = 0; same && i < rs.fieldCount(); ++i) {
        const Field &f = rs.field(i);
        if (f.calculated || f.internal) {
            continue;
        }
        ++stored;
        const int c = st.columnIndex(f.name());
        if (c < 0 || f.type() != typeOf(columns[c]) || f.size() != sizeOf(columns[c]) || f.scale != scaleOf(columns[c])) {
            same = false;
        }
        map[i] = c;
    }
    if (!same || stored != columns.size()) {
        defineFields(rs, columns);
        map.resize(rs.fieldCount());
        for (int i = 0; i < rs.fieldCount(); ++i) {
            map[i] = i;
        }
    }
    return map;
}

void Provider::open(RecordSet &rs, const QVariantList &positional)
{
    db::Statement &st = prepared(rs);
    const auto fechar = qScopeGuard([&st] {
        try {
            st.close();
        } catch (const Erro &) {
        }
    });
    st.clearParams();
    for (auto it = rs.params.begin(); it != rs.params.end(); ++it) {
        if (st.hasParam(it.key())) {
            st.setParam(it.key(), it.value());
        }
    }
    for (int i = 0; i < positional.size() && i < st.paramCount(); ++i) {
        st.setParam(i, positional[i]);
    }
    st.execute();
    const QVector<int> map = adoptColumns(rs, st);

    rs.beginLoad(0);
    QVector<QVariant> values(rs.fieldCount());
    while (st.next()) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            values[i] = map[i] < 0 ? QVariant() : st.value(map[i]);
        }
        rs.loadRow(values);
    }
    rs.endLoad();
}

void Provider::openEmpty(RecordSet &rs)
{
    // The prepared statement already describes its columns; running it
    // would only cost time (the server may read the whole table to find that
    // a condition such as "1 = 2" holds for no row).
    adoptColumns(rs, prepared(rs));
    rs.beginLoad(0);
    rs.endLoad();
}

QString Provider::baseOf(const RecordSet &rs) const
{
    if (!rs.baseSql.isEmpty()) {
        return rs.baseSql;
    }
    static const QRegularExpression empty(QStringLiteral(R"(\s+WHERE\s+1\s*=\s*2\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString sql = rs.commandText;
    return sql.remove(empty);
}

void Provider::write(RecordSet &rs, const RecordSet::Change &change)
{
    const QVector<QVariant> now = rs.rowValues(change.row);
    const QVector<QVariant> before = change.kind == UpdateKind::Insert ? now : rs.originalValues(change.row);
    const Field *keyField = nullptr;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        if (rs.field(i).key) {
            keyField = &rs.field(i);
        }
    }
    QStringList columns;
    QVariantList values;
    QString where;
    QVariantList whereValues;
    const auto quoted = [](const QString &name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    if (change.kind != UpdateKind::Insert) {
        if (keyOnly && keyField) {
            where = quoted(keyField->name()) + QStringLiteral(" = ?");
            whereValues << before[keyField->index()];
        } else {
            QStringList parts;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Field &f = rs.field(i);
                if (!f.written || f.type() == FieldType::Memo || f.type() == FieldType::Blob) {
                    continue;
                }
                parts << quoted(f.name()) + QStringLiteral(" IS NOT DISTINCT FROM ?");
                whereValues << before[i];
            }
            where = parts.join(QStringLiteral(" AND "));
        }
    }
    QString sql;
    switch (change.kind) {
    case UpdateKind::Insert:
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Field &f = rs.field(i);
            if (f.written && !now[i].isNull()) {
                columns << quoted(f.name());
                values << now[i];
            }
        }
        if (columns.isEmpty()) {
            return;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table), columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        break;
    case UpdateKind::Modify:
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Field &f = rs.field(i);
            if (f.written && now[i] != before[i]) {
                columns << quoted(f.name()) + QStringLiteral(" = ?");
                values << now[i];
            }
        }
        if (columns.isEmpty()) {
            return;
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(table), columns.join(QStringLiteral(", ")), where);
        break;
    case UpdateKind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(table), where);
        break;
    }
    // One prepared statement per distinct text: a save of many new rows
    // prepares its INSERT once.
    auto &cached = m_prepared[sql];
    if (!cached) {
        cached = std::make_unique<db::Statement>(m_conn, sql);
    }
    db::Statement &st = *cached;
    int p = 0;
    for (const QVariant &v : std::as_const(values)) {
        st.setParam(p++, v);
    }
    for (const QVariant &v : std::as_const(whereValues)) {
        st.setParam(p++, v);
    }
    st.execute();
    if (change.kind != UpdateKind::Insert && st.rowsAffected() == 0) {
        throw Erro(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
    }
    // Found by its values, a row may have twins the statement changed too:
    // the save is refused (and undone) rather than change rows not meant.
    if (change.kind != UpdateKind::Insert && st.rowsAffected() > 1) {
        throw Erro(QStringLiteral("%1 registros iguais a este foram encontrados em %2; nenhum foi gravado. "
                                  "Inclua na pesquisa uma coluna que distinga as linhas, como o ID.")
                       .arg(st.rowsAffected())
                       .arg(table));
    }
}

namespace {

// A save to undo and try again whole: another transaction held a row it
// needed, or a value drawn for the user collided with another workstation's.
struct Conflict {
    db::DbError error;
    RecordSet::Bookmark row;
    UpdateKind kind;
    bool drawn; // a drawn value collided (not a lock)
};

db::DbError asDbError(const Erro &e)
{
    if (const auto *d = dynamic_cast<const db::DbError *>(&e)) {
        return *d;
    }
    return db::DbError(e.message());
}

// The columns of the key a unique violation names: ("CODIGO" = 4).
QStringList violatedColumns(const QString &message)
{
    static const QRegularExpression key(QStringLiteral(R"re(Problematic key value is \((.*)\))re"));
    static const QRegularExpression column(QStringLiteral(R"re("([^"]+)"\s*=)re"));
    QStringList out;
    const auto m = key.match(message);
    for (auto it = column.globalMatch(m.captured(1)); m.hasMatch() && it.hasNext();) {
        out << it.next().captured(1);
    }
    return out;
}

// A unique key refused a value nobody typed: one the program drew for the
// row (any drawn value: the provider's hook may write it to another table),
// or one the server draws because the new row left it empty.
bool drawnForTheUser(const RecordSet &rs, const RecordSet::Change &change, const Erro &e)
{
    if (!rs.drawnFields(change.row).isEmpty()) {
        return true;
    }
    if (change.kind != UpdateKind::Insert) {
        return false;
    }
    const QStringList columns = violatedColumns(e.message());
    const QVector<QVariant> values = rs.rowValues(change.row);
    for (const QString &name : columns) {
        const Field *f = rs.findField(name);
        if (!f || !f->written || !f->serverFilled || !values[f->index()].isNull()) {
            return false;
        }
    }
    return !columns.isEmpty();
}

std::optional<Conflict> conflictOf(const RecordSet &rs, const RecordSet::Change &change, const Erro &e)
{
    if (db::isLockConflict(e)) {
        return Conflict{asDbError(e), change.row, change.kind, false};
    }
    if (db::isUniqueViolation(e) && drawnForTheUser(rs, change, e)) {
        return Conflict{asDbError(e), change.row, change.kind, true};
    }
    return std::nullopt;
}

// The record rules word the refusal (the server's text of a lock conflict
// becomes Portuguese there); the changes stay in the log.
[[noreturn]] void giveUp(RecordSet &rs, const Conflict &c)
{
    if (rs.onReconcileError) {
        rs.selectChange(c.row);
        try {
            rs.onReconcileError(rs, c.drawn ? db::DbError(db::recordInUseMessage()) : c.error, c.kind);
        } catch (...) {
            rs.endChangeSelection();
            throw;
        }
        rs.endChangeSelection();
    }
    throw Erro(db::recordInUseMessage());
}

// Values drawn for the user (Field::draw) of the logged rows, drawn anew in
// the order of the fields. Each new value is in the row before the next is
// drawn, so a value copied from a drawn one (a distributor code left equal
// to the code) follows it.
void drawAgain(RecordSet &rs)
{
    for (const RecordSet::Change &change : rs.changes()) {
        const QList<int> drawn = rs.drawnFields(change.row);
        if (change.kind == UpdateKind::Delete || drawn.isEmpty()) {
            continue;
        }
        QVector<QVariant> values = rs.rowValues(change.row);
        rs.selectChange(change.row);
        try {
            for (int i : drawn) {
                Field &f = rs.field(i);
                if (f.drawValue) {
                    values[i] = f.convert(f.drawValue(f));
                    rs.replaceRow(change.row, values, false);
                }
            }
        } catch (...) {
            rs.endChangeSelection();
            throw;
        }
        rs.endChangeSelection();
        rs.replaceRow(change.row, values);
    }
}

} // namespace

int Provider::apply(RecordSet &rs, int maxErrors)
{
    if (rs.changes().isEmpty()) {
        return 0;
    }
    if (table.isEmpty()) {
        throw Erro(QStringLiteral("%1: somente leitura.").arg(rs.objectName()));
    }
    // Another workstation holding a row (two counters selling the same
    // edition update its stock row) or taking the code drawn for a new row:
    // the whole save, hook writes included, is undone and tried again after
    // a short, growing pause, its drawn values drawn anew. Transactions wait
    // only briefly for a held row, so the tries together stay short.
    if (m_conn.inTransaction()) {
        // Part of a larger piece of work that owns the transaction (a file
        // imported whole): written in it, committed or undone with it. A
        // conflict cannot be retried here without the work before it, so it
        // is raised for the owner to undo and run the whole again.
        try {
            return applyOnce(rs, maxErrors, false);
        } catch (const Conflict &c) {
            throw c.drawn ? db::DbError::retryWhole(c.error) : c.error;
        }
    }
    std::optional<ui::CursorEspera> waiting;
    for (int attempt = 1;; ++attempt) {
        try {
            return applyOnce(rs, maxErrors, true);
        } catch (const Conflict &c) {
            if (!waiting) {
                waiting.emplace();
            }
            if (attempt >= conflictTries) {
                giveUp(rs, c);
            }
            QThread::msleep(static_cast<unsigned long>(100 << (attempt - 1)));
            drawAgain(rs);
        }
    }
}

int Provider::applyOnce(RecordSet &rs, int maxErrors, bool ownTransaction)
{
    const QVector<RecordSet::Change> changes = rs.changes();
    int errors = 0;
    QVector<RecordSet::Change> done;
    // The statements stay prepared from one save to the next (a window
    // saving row by row prepares its INSERT and its re-read once); the
    // few texts a set uses are kept, a growing variety is let go.
    struct TrimCache {
        std::unordered_map<QString, std::unique_ptr<db::Statement>> &c;
        ~TrimCache()
        {
            if (c.size() > 16) {
                c.clear();
            }
        }
    } trimCache{m_prepared};
    {
        std::optional<db::TransactionGuard> transaction;
        if (ownTransaction) {
            transaction.emplace(m_conn);
        }
        for (const RecordSet::Change &change : changes) {
            rs.selectChange(change.row);
            try {
                if (change.kind == UpdateKind::Insert && !allowInsert) {
                    throw Erro(QStringLiteral("Inclusão não permitida."));
                }
                if (change.kind == UpdateKind::Modify && !allowModify) {
                    throw Erro(QStringLiteral("Alteração não permitida."));
                }
                if (change.kind == UpdateKind::Delete && !allowDelete) {
                    throw Erro(QStringLiteral("Exclusão não permitida."));
                }
                bool applied = false;
                if (beforeUpdateRecord) {
                    beforeUpdateRecord(rs, change.kind, applied);
                }
                if (!applied) {
                    write(rs, change);
                }
                rs.endChangeSelection();
                done.append(change);
            } catch (const Erro &e) {
                if (const auto conflict = conflictOf(rs, change, e)) {
                    rs.endChangeSelection();
                    throw *conflict; // the guard rolls the whole save back
                }
                ++errors;
                // The change stays in the log; the handler raises the text to show.
                try {
                    if (rs.onReconcileError) {
                        rs.onReconcileError(rs, e, change.kind);
                    }
                } catch (...) {
                    rs.endChangeSelection();
                    throw; // the guard rolls the whole save back
                }
                rs.endChangeSelection();
                if (errors > maxErrors || !ownTransaction) {
                    throw; // a joined save cannot undo its part: the owner does
                }
            }
        }
        if (errors > 0 && maxErrors == 0) {
            return errors; // rolled back by the guard
        }
        try {
            if (transaction) {
                transaction->commit();
            }
        } catch (const db::DbError &e) {
            if (e.isLockConflict()) {
                throw Conflict{e, changes.first().row, changes.first().kind, false};
            }
            throw;
        }
    }
    QVector<RecordSet::Bookmark> reread;
    QVector<RecordSet::Bookmark> saved;
    for (const RecordSet::Change &change : std::as_const(done)) {
        saved.append(change.row);
        if (refreshAfterApply && change.kind != UpdateKind::Delete) {
            reread.append(change.row);
        }
    }
    rs.commitChanges(saved);
    refreshRows(rs, reread);
    return errors;
}

void Provider::refreshRows(RecordSet &rs, const QVector<RecordSet::Bookmark> &rows)
{
    const Field *key = rs.findField(QStringLiteral("ID"));
    if (!key || rows.isEmpty()) {
        return;
    }
    // Re-read in batches: one statement for up to 100 rows.
    constexpr int batch = 100;
    const QString base = baseOf(rs);
    QHash<qlonglong, RecordSet::Bookmark> byId;
    for (int start = 0; start < rows.size(); start += batch) {
        const int n = qMin(batch, static_cast<int>(rows.size()) - start);
        byId.clear();
        QVariantList ids;
        for (int i = 0; i < n; ++i) {
            const RecordSet::Bookmark row = rows[start + i];
            if (!rs.bookmarkValid(row)) {
                continue;
            }
            const QVariant id = rs.rowValues(row)[key->index()];
            if (!id.isNull()) {
                byId.insert(id.toLongLong(), row);
                ids << id;
            }
        }
        if (ids.isEmpty()) {
            continue;
        }
        // Keys that follow one another (the rows a file or a bulk action
        // just inserted) are read as a range of the key: the same rows,
        // without a list of a hundred values to prepare and test each row
        // against.
        qlonglong low = byId.cbegin().key();
        qlonglong high = low;
        for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
            low = qMin(low, it.key());
            high = qMax(high, it.key());
        }
        const bool consecutive = ids.size() > 1 && byId.size() == ids.size() && high - low + 1 == ids.size();
        const QString sql = consecutive ? QStringLiteral("SELECT * FROM (%1) R WHERE R.ID BETWEEN ? AND ?").arg(base)
                                        : QStringLiteral("SELECT * FROM (%1) R WHERE R.ID IN (%2)")
                                              .arg(base, QStringList(ids.size(), QStringLiteral("?")).join(u','));
        auto &cached = m_prepared[sql];
        if (!cached) {
            cached = std::make_unique<db::Statement>(m_conn, sql);
        }
        db::Statement &st = *cached;
        if (consecutive) {
            st.setParam(0, low);
            st.setParam(1, high);
        } else {
            for (int i = 0; i < ids.size(); ++i) {
                st.setParam(i, ids[i]);
            }
        }
        st.execute();
        QVector<int> map(rs.fieldCount());
        for (int i = 0; i < rs.fieldCount(); ++i) {
            map[i] = st.columnIndex(rs.field(i).name());
        }
        const int idColumn = st.columnIndex(QStringLiteral("ID"));
        while (st.next()) {
            const RecordSet::Bookmark row = byId.value(st.value(idColumn).toLongLong());
            if (!row) {
                continue;
            }
            QVector<QVariant> values = rs.rowValues(row);
            for (int i = 0; i < rs.fieldCount(); ++i) {
                if (map[i] >= 0) {
                    values[i] = st.value(map[i]);
                }
            }
            rs.replaceRow(row, values, rows.size() == 1);
        }
        st.close();
    }
    if (rows.size() > 1) {
        rs.notifyValuesChanged();
    }
}

void Provider::refreshRow(RecordSet &rs, RecordSet::Bookmark row)
{
    refreshRows(rs, {row});
}
