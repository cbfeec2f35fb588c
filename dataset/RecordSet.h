#pragma once

#include "base/Erro.h"
#include "dataset/Field.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Provider;

enum class DataState { Inactive, Browse, Edit, Insert };
enum class UpdateKind { Insert, Modify, Delete };

// A local index: fields separated by ";", the descending ones and the
// case-insensitive ones named the same way. Case-insensitive text keys sort
// by the pt-BR collation (case ignored, accents only break ties: "Álbum"
// among the A's); the others by their code points.
struct IndexDef {
    QString name;
    QString fields;
    QString descFields;
    QString caseInsFields;
};

// A cached record set: rows fetched by a provider, edited in memory with a
// change log, and applied to the server in one call. Windows, imports and
// bulk actions all edit through it, so the field rules run the same from
// anywhere.
//
// Rows are kept compactly (one block per row, text as UTF-16); the row being
// edited or inserted lives in an edit buffer until it is posted.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    using Bookmark = quint32;

    explicit RecordSet(const QString &name, QObject *parent = nullptr);
    ~RecordSet() override;

    // --- Structure -------------------------------------------------------
    // Fields are defined by the provider when the set is opened, or at run
    // time with addField + createDataSet (the import window's staging set).
    Field &addField(const QString &name, FieldType type, int size = 0);
    void clearFields();
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field &field(int i) const { return *m_fields[static_cast<std::size_t>(i)]; }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const; // raises Erro when missing
    // The same for a name written as a literal ("CODIGO"), as the rules ask:
    // found by name the first time, then by the literal's address while the
    // field at that place keeps the name (the rules that run on every line
    // saved ask for the same names again and again).
    Field *findField(const char *name) const;
    Field &fieldByName(const char *name) const;
    // Makes the set active and empty with the fields defined so far.
    void createDataSet();

    // --- Statement and provider -------------------------------------------
    QString commandText; // the statement that open() runs
    QString baseSql;     // the same SELECT without conditions, to re-read applied rows
    QVariantMap params;  // named parameters of commandText
    Provider *provider = nullptr;

    void open();
    // Active and empty, with the fields open() would give: the statement is
    // prepared for the description of its columns and never run. For a set
    // opened only to have its fields (a window with no rows chosen yet).
    void openEmpty();
    void close();
    bool active() const { return m_state != DataState::Inactive; }
    // Opened by openEmpty() and no row read since.
    bool openedEmpty() const { return m_openedEmpty; }
    // Re-reads the current row from the server (the navigator's refresh).
    void refreshRecord();
    // Re-reads these rows from the server (the provider's statement by key).
    void refreshRows(const QVector<Bookmark> &rows);

    // --- Navigation (positions follow the active index) -------------------
    int recordCount() const { return static_cast<int>(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    int recNo() const { return m_pos; } // 0-based; -1 when empty
    void setRecNo(int pos);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    // Field names separated by ";"; case-insensitive and prefix matching on request.
    bool locate(const QString &fields, const QVariantList &values, bool caseInsensitive = false, bool partialKey = false);
    Bookmark bookmark() const;
    // The bookmark of the row at position `pos` of the current order (0 when
    // there is none), without moving to it.
    Bookmark bookmarkAt(int pos) const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // raises Erro when the row is gone

    // --- Editing -----------------------------------------------------------
    DataState state() const { return m_state; }
    bool modified() const { return m_modified; }
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove(); // Delete
    // Where the row being inserted will show until it is posted; -1 when not inserting.
    int insertPosition() const { return m_state == DataState::Insert ? m_insertAt : -1; }

    // --- Change log -------------------------------------------------------
    int changeCount() const { return static_cast<int>(m_log.size()); }
    void cancelUpdates();
    void mergeChangeLog();
    // Forgets rows as if they had never been read: no change is logged and
    // any logged change of theirs is dropped. For rows a save wrote inside a
    // transaction that was then undone.
    void discardRows(const QVector<Bookmark> &rows);
    // Sends the change log through the provider; returns the number of
    // refused rows (with maxErrors 0 the first refusal stops and nothing is
    // saved). Refused rows stay in the log.
    int applyUpdates(int maxErrors = 0);

    // --- Index ------------------------------------------------------------
    void setIndexFieldNames(const QString &fields); // ascending, case-sensitive
    QString indexFieldNames() const;
    void addIndex(const IndexDef &def);
    void deleteIndex(const QString &name);
    QVector<IndexDef> indexDefs() const { return m_indexes; }
    void setIndexName(const QString &name); // "" = physical order
    QString indexName() const { return m_indexName; }
    // The fields, descending and case-insensitive fields of the order in force.
    IndexDef currentIndex() const;

    // --- Controls -----------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }
    // Asks the control bound to a field to take the focus (a rule that
    // refuses a value points the user at the field).
    void focusField(int field);

    // Controls holding typed text not yet stored hand it over before a post
    // (a button or a shortcut can post without taking the focus from them).
    // `flush` returns false when the field refused the text (already
    // reported); the post then stops with ErroSilencioso.
    void addEditor(QObject *owner, std::function<bool()> flush);
    void removeEditor(QObject *owner);

    // --- Events -------------------------------------------------------------
    // The provider has just defined the fields anew (the first open): the
    // data module attaches its field rules here.
    std::function<void(RecordSet &)> onFieldsDefined;
    std::function<void(RecordSet &)> onNewRecord;
    std::function<void(RecordSet &)> beforePost;
    std::function<void(RecordSet &)> afterPost;
    std::function<void(RecordSet &)> beforeDelete;
    std::function<void(RecordSet &)> afterDelete;
    std::function<void(RecordSet &)> afterScroll;
    std::function<void(RecordSet &)> onCalcFields;
    // A post refused by the cache itself (a second row with the same key):
    // `code` is 9729. The handler raises the error to show.
    std::function<void(RecordSet &, const Erro &, int code)> onPostError;
    // A row refused by the server while applying; the handler raises the
    // error to show (the shared rule translates constraint names).
    std::function<void(RecordSet &, const Erro &, UpdateKind)> onReconcileError;

    // --- Access for the provider, views and files ---------------------------
    // The value of a field in the row at a position of the current order
    // (calculated fields are computed for that row).
    QVariant valueAt(int pos, int field) const;
    // The edit buffer while editing, else the current row.
    QVariant currentValue(int field) const;
    void setCurrentValue(int field, const QVariant &v); // raw: no events, no checks

    // The rows of the change log, in the order they were changed.
    struct Change {
        Bookmark row;
        UpdateKind kind;
    };
    QVector<Change> changes() const;
    // Values of a logged row: as it is now, and as it was when read (Modify/Delete).
    QVector<QVariant> rowValues(Bookmark row) const;
    QVector<QVariant> originalValues(Bookmark row) const;
    // Puts a logged row in the current-row context, so that field values and
    // events see it (the provider's hook reads the row this way).
    void selectChange(Bookmark row);
    void endChangeSelection();
    // Values drawn for the user (Field::draw): marked in the row being
    // edited, kept with the row once posted, forgotten when the row is saved
    // or its change dropped. Any other assignment to the field clears it.
    void markDrawn(int field);
    bool isDrawn(int field) const; // in the row fields read now
    QList<int> drawnFields(Bookmark row) const;
    // After a successful apply: the applied rows leave the log; re-read ones
    // get their server values.
    void commitChange(Bookmark row);
    void commitChanges(const QVector<Bookmark> &rows);
    void replaceRow(Bookmark row, const QVector<QVariant> &values, bool notify = true);
    // Many rows got new values at once (a save re-read them).
    void notifyValuesChanged();

    // Fast filling by the provider: rows appended without events or log.
    void beginLoad(int expectedRows);
    void loadRow(const QVector<QVariant> &values);
    void endLoad();
    // Memory held by the rows, for the benchmark.
    std::size_t rowBytes() const;

signals:
    void stateChanged();
    void layoutReset();       // opened, closed, re-ordered, re-read, controls enabled
    void rowChanged(int pos); // values of a row changed (posted, calculated anew)
    void rowInserted(int pos);
    void rowRemoved(int pos);
    void currentChanged(int pos);
    void fieldChanged(int field);   // a value of the edit buffer changed
    void focusRequested(int field); // the control of this field should take the focus
    void valuesChanged();           // values of many rows changed; the order did not

private:
    friend class Field;
    struct Layout;
    struct Row {
        quint32 id = 0;
        bool deleted = false;
        std::unique_ptr<char[]> data;
    };
    struct LogEntry {
        quint32 row;
        UpdateKind kind;
        std::shared_ptr<char[]> original;
    };

    void checkActive() const;
    void checkBrowse();
    void buildLayout();
    void setPosition(int pos, bool notify = true);
    void startEdit(bool inserting, int insertAt);
    int rowIndexOf(Bookmark id) const;
    QVariant fieldValue(int field) const;
    void assignValue(int field, const QVariant &v);
    void computeCalc() const;
    void resort();
    // The order anew from the rows not deleted, in the current index, the
    // position kept where it can be; tells the views.
    void reordenarVivas();
    int sortedPosition(int rowIndex) const;
    bool lessThan(int a, int b, const IndexDef &idx) const;
    void emitRowChanged(int pos);

    QString m_name;
    std::vector<std::unique_ptr<Field>> m_fields;
    mutable QHash<const char *, int> m_lugarDoLiteral; // see fieldByName(const char *)
    std::unique_ptr<Layout> m_layout;
    std::vector<Row> m_rows;  // physical order; a row's index is its id - 1
    std::vector<int> m_order; // current order: indexes into m_rows
    QVector<LogEntry> m_log;
    // Where each row stands in m_log, for its first m_logIndexed entries
    // (entries appended since are indexed when next looked up; a removal
    // starts it again): looking a row up costs the same with 10 changes or
    // 100,000, so an import that edits every row is not quadratic.
    mutable QHash<quint32, int> m_logIndex;
    mutable int m_logIndexed = 0;
    void logRemoved() const
    {
        m_logIndex.clear();
        m_logIndexed = 0;
    }
    QVector<IndexDef> m_indexes;
    QString m_indexName;
    QString m_indexFieldNames;
    DataState m_state = DataState::Inactive;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_openedEmpty = false;
    int m_disabled = 0;
    quint32 m_nextId = 1;

    QVector<QPair<QObject *, std::function<bool()>>> m_editors;

    // Drawn values: of the edit buffer, and of posted rows by row id.
    QSet<int> m_bufferDrawn;
    QHash<quint32, QSet<int>> m_drawn;

    // Editing.
    QVector<QVariant> m_buffer;
    int m_editRow = -1; // index into m_rows of the row being edited; -1 inserting
    int m_insertAt = -1;
    std::unique_ptr<char[]> encode(const QVector<QVariant> &values) const;
    QVariant decode(const char *data, int field) const;
    std::size_t blockSize(const char *data) const;
    QVector<QVariant> decodeAll(const char *data) const;
    int logIndexOf(quint32 row) const;

    // The values of the whole-number key fields over the rows (how many rows
    // hold each), so that posting a new row checks its key without reading
    // every row: built when a post first needs it, kept up by the posts of
    // new rows, and dropped by anything else that changes the rows.
    QHash<int, QHash<qint64, int>> m_chaves;
    bool m_chavesValidas = false;
    void esquecerChaves()
    {
        m_chavesValidas = false;
        m_chaves.clear();
    }
    bool chaveRepetida(int field, const QVariant &valor);

    // The row whose values fields read when not the current one (calc, hook).
    mutable const Row *m_context = nullptr;
    mutable QVector<QVariant> m_calc;
    mutable bool m_inCalc = false;
};
