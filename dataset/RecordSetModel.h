#pragma once

#include "dataset/RecordSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QVector>

class Field;

// A table over a record set for the grids: one column per visible field,
// one row per row of the current order. While a row is being inserted it
// shows at its insert position as an extra row until it is posted or
// dropped.
//
// Editing a cell makes its row the current one, puts the record set in
// edit state and stores the text through the field (so the field rules run
// as they do from a form); the row is posted when the grid leaves it.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        CurrentRowRole = Qt::UserRole + 1, // bool: the cell is in the current row
        FieldRole,                         // int: the field index of the column
    };

    explicit RecordSetModel(RecordSet *rs, QObject *parent = nullptr);

    RecordSet *recordSet() const { return m_rs; }
    int fieldAt(int column) const; // -1 outside the columns
    int columnOf(int field) const; // -1 for a hidden field
    Field *fieldOfColumn(int column) const;

    // The row of the current record (the row being inserted while
    // inserting); -1 when there is none.
    int currentRow() const;
    // Makes a row the current record. The row being left is posted first;
    // a new row nobody typed into is dropped instead. A refused post is
    // reported through editError and leaves the current row where it was.
    bool setCurrentRow(int row);

    // The visible fields are read again (after changing Field::visible).
    void refreshColumns();
    // A column the user may not edit in this view, whatever its field allows.
    void setReadOnlyColumn(const QString &fieldName, bool readOnly);
    bool isReadOnlyColumn(const Field *field) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A value or a post was refused; the grid shows the message.
    void editError(const QString &message);
    // The row number of the current record changed (another record became
    // current, rows were inserted or removed before it), or the rows were
    // re-read.
    void currentRowChanged(int row);

private:
    QSet<QString> m_readOnlyColumns; // upper-case field names
    void reset();
    void onStateChanged();
    void onRowChanged(int pos);
    void onRowInserted(int pos);
    void onRowRemoved(int pos);
    void onFieldChanged(int field);
    void followCurrent();
    void rowDataChanged(int row, const QList<int> &roles = {});
    void leaveRow();
    bool moveTo(int row);     // false when the row is gone after posting
    int posOf(int row) const; // -1 for the row being inserted, -2 for a row gone
    int rowOf(int pos) const;
    bool isNumeric(int column) const;

    QPointer<RecordSet> m_rs;
    QVector<int> m_columns; // field index per column
    int m_rowCount = 0;
    int m_inserted = -1; // row shown for the row being inserted
    int m_current = -1;  // current row last reported (the row number)

    // The record set announces a change after making it. Between the begin
    // and end of the matching model change, rows still read as they were:
    // a row was inserted at `at`, removed at `at`, or the row being
    // inserted (shown at `at`) was posted to position `to`.
    struct Pending {
        enum Kind { None, Inserted, Removed, Posted } kind = None;
        int at = -1;
        int to = -1;
    } m_pending;
};
