#pragma once

#include "dataset/RecordSet.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

namespace db {
class Connection;
class Statement;
struct Column;
} // namespace db

// Feeds a record set from the server and sends its change log back.
//
// Opening runs the record set's statement with its named parameters and loads
// every row; the first open defines the fields from the statement, marking
// the table's own columns (written back), the key ID and the joined columns
// (never written). Applying writes the logged rows in one transaction, finding
// rows by ID and writing only the table's own columns; the first refusal
// rolls everything back and leaves the log as it was.
//
// A save that meets another workstation (a row it must change held by
// another transaction, or a value drawn for the user, such as a code left to
// the server or drawn by a rule, already taken) is undone and tried again
// whole, up to `conflictTries` times, under the wait cursor; then the record
// set's reconcile handler words the refusal and the log stays as it was. A
// value the user typed is never drawn again: its refusal is reported at once.
//
// When the connection is already in an explicit transaction, the save joins
// it: nothing is committed, a refusal is raised as it is, and a conflict is
// raised as a lock conflict (DbError::isLockConflict) for the transaction's
// owner to undo the whole work and run it again (EmUmaTransacao).
class Provider
{
public:
    Provider(db::Connection &connection, QString table);
    ~Provider();
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    QString table; // "" = read only
    bool refreshAfterApply = true;
    bool keyOnly = true; // false: rows found by all their original values
    bool allowInsert = true;
    bool allowModify = true;
    bool allowDelete = true;
    int conflictTries = 4;
    // Runs before each row is written, inside the save's transaction, with
    // the row selected in the record set; setting `applied` skips the write.
    std::function<void(RecordSet &, UpdateKind, bool &applied)> beforeUpdateRecord;
    // The display label of a new field (the data module's word rule).
    std::function<QString(const QString &column)> label;

    // Positional values bind the statement's parameters in order.
    void open(RecordSet &rs, const QVariantList &positional = {});
    // Opens with no rows, the fields defined from the prepared statement's
    // description as open() would define them; the statement is not run.
    void openEmpty(RecordSet &rs);
    int apply(RecordSet &rs, int maxErrors);
    void refreshRow(RecordSet &rs, RecordSet::Bookmark row);
    void refreshRows(RecordSet &rs, const QVector<RecordSet::Bookmark> &rows);

    static FieldType typeOf(const db::Column &column);
    // The size (characters of text) and scale (decimal places of an exact
    // numeric) a field of this column is defined with.
    static int sizeOf(const db::Column &column);
    static int scaleOf(const db::Column &column);

private:
    db::Statement &prepared(const RecordSet &rs);
    // Maps the record set's fields to the statement's columns, defining the
    // fields anew when the columns differ from them.
    QVector<int> adoptColumns(RecordSet &rs, const db::Statement &st);
    void defineFields(RecordSet &rs, const QVector<db::Column> &columns);
    int applyOnce(RecordSet &rs, int maxErrors, bool ownTransaction);
    void write(RecordSet &rs, const RecordSet::Change &change);
    QString baseOf(const RecordSet &rs) const;
    const QHash<QString, QVariant> &columnDefaults();

    db::Connection &m_conn;
    std::unique_ptr<db::Statement> m_select; // the last statement opened
    std::unordered_map<QString, std::unique_ptr<db::Statement>> m_prepared;
    QHash<QString, QVariant> m_defaults;
    QString m_defaultsTable; // the table m_defaults were read from
};
