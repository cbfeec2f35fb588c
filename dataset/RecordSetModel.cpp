/*
 * Presents a RecordSet as a flat table for item views: visible fields become columns, record
 * positions become rows, and an extra row is shown while a record is being inserted. The record
 * set's signals drive incremental insert, remove, move and dataChanged notifications. posOf and
 * rowOf translate between view rows and record positions, and m_pending lets posOf answer with the
 * old layout while a change sits between its begin and end calls. Edits go through moveTo, which
 * posts the row being left before moving the record set, and then through the field's own setText.
 */
#include "dataset/RecordSetModel.h"

#include "dataset/RecordSet.h"

#include <algorithm>

RecordSetModel::RecordSetModel(RecordSet *rs, QObject *parent) : QAbstractTableModel(parent), m_rs(rs)
{
    // Without a record set the model connects nothing and stays empty.
    if (!rs) {
        return;
    }
    // While the record set's controls are disabled it announces nothing,
    // and on enabling it announces a new layout; the handlers below also
    // stay quiet meanwhile so that a burst of changes costs one reset.
    connect(rs, &RecordSet::layoutReset, this, [this] {
        if (!m_rs->controlsDisabled()) {
            reset();
        }
    });
    connect(rs, &RecordSet::stateChanged, this, &RecordSetModel::onStateChanged);
    connect(rs, &RecordSet::rowChanged, this, &RecordSetModel::onRowChanged);
    connect(rs, &RecordSet::rowInserted, this, &RecordSetModel::onRowInserted);
    connect(rs, &RecordSet::rowRemoved, this, &RecordSetModel::onRowRemoved);
    connect(rs, &RecordSet::fieldChanged, this, &RecordSetModel::onFieldChanged);
    connect(rs, &RecordSet::currentChanged, this, [this] {
        if (!m_rs->controlsDisabled()) {
            followCurrent();
        }
    });
    // Builds the columns and rows once the connections are in place.
    reset();
}

// --- Columns and rows --------------------------------------------------------------

int RecordSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int RecordSetModel::columnOf(int field) const
{
    return static_cast<int>(m_columns.indexOf(field));
}

Field *RecordSetModel::fieldOfColumn(int column) const
{
    const int f = fieldAt(column);
    // m_rs is a QPointer and becomes null once the record set is destroyed. The field count check
    // stops a column built before the fields changed from indexing past them.
    return m_rs && f >= 0 && f < m_rs->fieldCount() ? &m_rs->field(f) : nullptr;
}

bool RecordSetModel::isNumeric(int column) const
{
    const Field *f = fieldOfColumn(column);
    return f && f->isNumeric();
}

// Maps a view row to a record position. With no pending change, rows after the inserting row
// shift: with m_inserted 3, row 3 gives -1 and row 5 gives position 4. During a Posted move shown
// at 2 and going to 0, row 2 reads position 0, rows 0 and 1 read 1 and 2, and row 3 stays 3.
int RecordSetModel::posOf(int row) const
{
    const int at = m_pending.at;
    switch (m_pending.kind) {
    case Pending::Inserted:
        // The record set already holds the new record at at, so old rows from at onward now sit
        // one position later.
        return row < at ? row : row + 1;
    case Pending::Removed:
        // The removed row no longer has a position and reads -2; later rows have moved up by one.
        return row < at ? row : (row == at ? -2 : row - 1);
    case Pending::Posted: {
        if (row == at) {
            return m_pending.to;
        }
        const int k = row < at ? row : row - 1; // among the rows stored before
        return k < m_pending.to ? k : k + 1;
    }
    case Pending::None:
        break;
    }
    if (m_inserted < 0 || row < m_inserted) {
        return row;
    }
    return row == m_inserted ? -1 : row - 1;
}

int RecordSetModel::rowOf(int pos) const
{
    if (pos < 0) {
        return -1;
    }
    // Inverse of posOf outside a pending change: positions from the inserting row onward are shown
    // one row lower.
    return m_inserted >= 0 && pos >= m_inserted ? pos + 1 : pos;
}

int RecordSetModel::currentRow() const
{
    if (!m_rs || !m_rs->active()) {
        return -1;
    }
    if (m_inserted >= 0) {
        return m_inserted;
    }
    const int row = rowOf(m_rs->recNo());
    // A recNo mapping past the rows shown gives -1.
    return row < m_rowCount ? row : -1;
}

void RecordSetModel::refreshColumns()
{
    reset();
}

void RecordSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_inserted = -1;
    m_rowCount = 0;
    if (m_rs) {
        for (int i = 0; i < m_rs->fieldCount(); ++i) {
            if (m_rs->field(i).visible) {
                m_columns.append(i);
            }
        }
        m_rowCount = m_rs->recordCount();
        if (m_rs->state() == DataState::Insert) {
            // The insert position is clamped into 0..recordCount, so the extra row lands among the
            // existing rows or just after them.
            m_inserted = std::clamp(m_rs->insertPosition(), 0, m_rowCount);
            ++m_rowCount;
        }
    }
    endResetModel();
    // The views lost their current index: tell them again even when the
    // row number is the same.
    m_current = currentRow();
    emit currentRowChanged(m_current);
}

// --- Following the record set --------------------------------------------------------

void RecordSetModel::rowDataChanged(int row, const QList<int> &roles)
{
    // Out-of-range rows, including -1 from rowOf or currentRow, are ignored, so callers need not
    // check.
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty()) {
        return;
    }
    emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1), roles);
}

void RecordSetModel::followCurrent()
{
    const int now = currentRow();
    if (now == m_current) {
        return;
    }
    const int old = m_current;
    m_current = now;
    // Both the old and the new current row repaint for CurrentRowRole, so the highlight moves.
    rowDataChanged(old, {CurrentRowRole});
    rowDataChanged(now, {CurrentRowRole});
    emit currentRowChanged(now);
}

void RecordSetModel::onStateChanged()
{
    if (m_rs->controlsDisabled()) {
        return;
    }
    const bool inserting = m_rs->state() == DataState::Insert;
    // Entering insert state adds the extra row; the m_inserted check keeps repeated state signals
    // from adding it twice.
    if (inserting && m_inserted < 0) {
        const int at = std::clamp(m_rs->insertPosition(), 0, m_rowCount);
        beginInsertRows(QModelIndex(), at, at);
        m_inserted = at;
        ++m_rowCount;
        endInsertRows();
    } else if (!inserting && m_inserted >= 0) {
        // The new row was dropped (a posted one arrives through rowInserted first).
        const int at = m_inserted;
        beginRemoveRows(QModelIndex(), at, at);
        m_inserted = -1;
        --m_rowCount;
        endRemoveRows();
    }
    followCurrent();
}

void RecordSetModel::onRowChanged(int pos)
{
    if (!m_rs->controlsDisabled()) {
        rowDataChanged(rowOf(pos));
    }
}

void RecordSetModel::onRowInserted(int pos)
{
    if (m_rs->controlsDisabled()) {
        return;
    }
    if (m_inserted >= 0) {
        // The row being inserted was posted: it stays, moved where the
        // order puts it.
        const int from = m_inserted;
        // A move keeps the row count, so the target is clamped to the last existing row.
        const int to = std::clamp(pos, 0, m_rowCount - 1);
        if (to != from) {
            // m_pending is set only across beginMoveRows, so anything reading during the
            // about-to-move notification sees the old layout. It and m_inserted are cleared before
            // endMoveRows so later reads see the new layout. The destination index counts rows
            // before the move, hence to + 1 when moving down.
            m_pending = {Pending::Posted, from, to};
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
            m_pending = {};
            m_inserted = -1;
            endMoveRows();
        } else {
            m_inserted = -1;
        }
        // The posted row may show new values, so it repaints at its final row.
        rowDataChanged(to);
    } else {
        const int at = std::clamp(pos, 0, m_rowCount);
        m_pending = {Pending::Inserted, at, -1};
        beginInsertRows(QModelIndex(), at, at);
        m_pending = {};
        ++m_rowCount;
        endInsertRows();
    }
    followCurrent();
}

void RecordSetModel::onRowRemoved(int pos)
{
    if (m_rs->controlsDisabled()) {
        return;
    }
    const int row = rowOf(pos);
    // A position that maps to no shown row falls back to a full reset.
    if (row < 0 || row >= m_rowCount) {
        reset();
        return;
    }
    m_pending = {Pending::Removed, row, -1};
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = {};
    --m_rowCount;
    // The inserting row sat after the removed one, so it moves up by one.
    if (m_inserted > row) {
        --m_inserted;
    }
    endRemoveRows();
    followCurrent();
}

void RecordSetModel::onFieldChanged(int)
{
    // Calculated fields and text events may read any field: the whole row.
    if (!m_rs->controlsDisabled()) {
        rowDataChanged(currentRow());
    }
}

// --- Data ----------------------------------------------------------------------------------

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount) {
        return QVariant();
    }
    const Field *f = fieldOfColumn(index.column());
    if (!f) {
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const bool display = role == Qt::DisplayRole;
        const int pos = posOf(index.row());
        // -2 marks a row already gone from the record set during a removal; it shows empty text.
        if (pos < -1) {
            return QString();
        }
        try {
            // -1 is the row being inserted, which reads the field's current value rather than a
            // stored position.
            if (pos < 0) {
                if (m_rs->state() != DataState::Insert) {
                    return QString();
                }
                return display ? f->displayText() : f->text();
            }
            return display ? f->displayTextAt(pos) : f->textAt(pos);
        } catch (const std::exception &) {
            return QString(); // a text event failing must not break painting
        }
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    case CurrentRowRole:
        return index.row() == currentRow();
    case FieldRole:
        return f->index();
    default:
        return QVariant();
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *f = fieldOfColumn(section);
        if (!f) {
            return QVariant();
        }
        switch (role) {
        case Qt::DisplayRole:
            return f->displayLabel;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(section) ? Qt::AlignRight : Qt::AlignLeft));
        case FieldRole:
            return f->index();
        default:
            return QVariant();
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field *f = fieldOfColumn(index.column());
    // A cell is editable only while the record set is active and neither the field nor this view's
    // read-only column set forbids it.
    if (f && index.isValid() && m_rs->active() && !f->readOnly && !f->calculated && !isReadOnlyColumn(f)) {
        fl |= Qt::ItemIsEditable;
    }
    return fl;
}

void RecordSetModel::setReadOnlyColumn(const QString &fieldName, bool readOnly)
{
    if (readOnly) {
        // Names are stored upper-cased, so matching ignores case.
        m_readOnlyColumns.insert(fieldName.toUpper());
    } else {
        m_readOnlyColumns.remove(fieldName.toUpper());
    }
}

bool RecordSetModel::isReadOnlyColumn(const Field *field) const
{
    return field && m_readOnlyColumns.contains(field->name().toUpper());
}

// --- Editing ---------------------------------------------------------------------------------

void RecordSetModel::leaveRow()
{
    if (m_rs->state() == DataState::Insert && !m_rs->modified()) {
        m_rs->cancel(); // a new row nobody typed into is not kept
    } else if (m_rs->state() == DataState::Edit || m_rs->state() == DataState::Insert) {
        m_rs->post();
    }
}

bool RecordSetModel::moveTo(int row)
{
    if (row == currentRow()) {
        return true;
    }
    // Posting may move rows (a new row takes its place, a sorted row its
    // place in the order): follow the target through the change.
    const QPersistentModelIndex target(index(row, 0));
    leaveRow();
    if (!target.isValid()) {
        return false; // the rows were re-read: the posted row stays current
    }
    // Only a stored position moves recNo; the result then checks that the record set really landed
    // on the target row.
    const int pos = posOf(target.row());
    if (pos >= 0) {
        m_rs->setRecNo(pos);
    }
    return currentRow() == target.row();
}

bool RecordSetModel::setCurrentRow(int row)
{
    if (!m_rs || !m_rs->active() || row < 0 || row >= m_rowCount) {
        return false;
    }
    try {
        // An Erro thrown while posting, cancelling or moving is reported through editError instead
        // of reaching the view.
        return moveTo(row);
    } catch (const Erro &e) {
        emit editError(e.message());
        return false;
    }
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rowCount || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    // The editable flag tested above implies this column has a field, so the dereference has one.
    Field &f = *fieldOfColumn(index.column());
    try {
        // Moving first posts the row being left. Only then does the target row enter edit state
        // and take the text through the field's rules.
        if (!moveTo(index.row())) {
            return false;
        }
        m_rs->edit();
        f.setText(value.toString());
    } catch (const Erro &e) {
        emit editError(e.message());
        return false;
    }
    return true;
}
