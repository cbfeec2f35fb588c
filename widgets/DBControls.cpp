/*
 * Binds line edits, drop-down lists and check boxes to one field of a RecordSet's current row.
 * Each control owns a DBFieldLink that turns the set's signals into changed(moved), and the
 * control reloads its value, read-only state and mask. User input goes through the link's edit()
 * and then Field::setText, so the field's rules run; an Erro from either is shown through the
 * optional Prompt and the stored value is shown again. TDBEdit also registers with the set as an
 * editor, so a post first commits its pending typed text.
 */
#include "widgets/DBControls.h"

#include "base/Formatos.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "widgets/Controles.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>

// --- DBFieldLink -----------------------------------------------------------------------

DBFieldLink::DBFieldLink(QWidget *control) : QObject(control), m_control(control)
{
}

void DBFieldLink::setDataField(RecordSet *rs, const QString &fieldName)
{
    // Connections from the previous set are dropped first, so only the new set drives this
    // control.
    if (m_rs) {
        disconnect(m_rs, nullptr, this, nullptr);
    }
    m_rs = rs;
    m_name = fieldName;
    if (rs) {
        // Nothing is announced while the set's controls are disabled; enabling
        // them announces a new layout.
        const auto quiet = [this] { return m_rs->controlsDisabled(); };
        connect(rs, &RecordSet::layoutReset, this, [this, quiet] {
            if (!quiet()) {
                emit changed(true);
            }
        });
        connect(rs, &RecordSet::currentChanged, this, [this, quiet] {
            if (!quiet()) {
                emit changed(true);
            }
        });
        connect(rs, &RecordSet::stateChanged, this, [this, quiet] {
            if (!quiet()) {
                const DataState s = m_rs->state();
                // Entering Edit or Insert keeps typed text (moved false); any other state, such as
                // after a post or cancel, discards it.
                emit changed(s != DataState::Edit && s != DataState::Insert);
            }
        });
        // The current row's values replaced (re-read after saving: the codes
        // the database gave) are shown; a text still being typed stays.
        connect(rs, &RecordSet::rowChanged, this, [this, quiet](int pos) {
            // Only an update of the row at the current position reaches the control; other rows
            // are ignored.
            if (!quiet() && pos == m_rs->recNo()) {
                emit changed(false);
            }
        });
        connect(rs, &RecordSet::fieldChanged, this, [this, quiet](int f) {
            if (!quiet()) {
                const Field *mine = field();
                // moved is true only when the announced field is this link's own, so a value set
                // by code replaces typed text, while changes to other fields refresh without
                // discarding it.
                emit changed(mine && mine->index() == f);
            }
        });
        // Not gated by controlsDisabled: a focus request reaches the control even while
        // announcements are suppressed.
        connect(rs, &RecordSet::focusRequested, this, [this](int f) {
            const Field *mine = field();
            if (mine && mine->index() == f) {
                m_control->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    // Announced at once so the control shows the new field, or nothing when unbound.
    emit changed(true);
}

Field *DBFieldLink::field() const
{
    // Looked up by name on every call, so a field replaced when the set reopens is not held; null
    // when unbound, named empty, or missing.
    return m_rs && !m_name.isEmpty() ? m_rs->findField(m_name) : nullptr;
}

bool DBFieldLink::canModify() const
{
    const Field *f = field();
    return f && m_rs->active() && !f->readOnly && !f->calculated && !m_readOnly;
}

void DBFieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    emit changed(false);
}

void DBFieldLink::edit()
{
    // Only from Browse; in Edit or Insert it does nothing, so calling it on every keystroke is
    // cheap.
    if (m_rs && m_rs->state() == DataState::Browse) {
        m_rs->edit();
    }
}

// --- TDBEdit -------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent), m_link(new DBFieldLink(this))
{
    connect(m_link, &DBFieldLink::changed, this, &TDBEdit::load);
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::onTextEdited);
    setReadOnly(true);
}

void TDBEdit::setDataField(RecordSet *rs, const QString &fieldName)
{
    if (RecordSet *old = dataSet()) {
        // Registration is per set, so the old set forgets this editor before the link rebinds.
        old->removeEditor(this);
    }
    m_link->setDataField(rs, fieldName);
    if (rs) {
        // A post from a button or shortcut stores what was typed here first.
        rs->addEditor(this, [this] { return commit(); });
    }
}

void TDBEdit::refresh()
{
    load(false);
}

void TDBEdit::setSomenteLeitura(bool somenteLeitura)
{
    m_link->setReadOnly(somenteLeitura);
    load(false);
}

void TDBEdit::load(bool discard)
{
    const Field *f = field();
    setReadOnly(!m_link->canModify());
    // Typed text survives a reload unless discard is set; the read-only state above is refreshed
    // either way.
    if (m_typed && !discard) {
        return;
    }
    m_typed = false;
    QString mask;
    if (f && !f->editMask.isEmpty()) {
        mask = fmt::mascaraQt(f->editMask);
    } else if (f && f->type() == FieldType::Date) {
        mask = fmt::mascaraQt(fmt::MascaraData); // typing over a date replaces it
    }
    if (mask != inputMask()) {
        setInputMask(mask);
    }
    // The editing text while focused and modifiable, the display text otherwise; the two may be
    // formatted differently.
    const bool editing = hasFocus() && m_link->canModify();
    QString t;
    if (f && dataSet()->active()) {
        try {
            t = editing ? f->text() : f->displayText();
        } catch (const Erro &) {
            // A text event that fails shows nothing rather than stopping the window.
        }
    }
    // The field's size limits typing only: a display text may be longer.
    const bool limited = editing && f && mask.isEmpty() && f->type() == FieldType::String && f->size() > 0;
    // The limit is the larger of the field size and the loaded text, so a longer loaded text is
    // never cut; e.g. size 10 with a 12-character text gives 12. 32767 is QLineEdit's default
    // maximum.
    setMaxLength(limited ? std::max(f->size(), static_cast<int>(t.size())) : 32767);
    if (t != text()) {
        setText(t);
    }
}

QString TDBEdit::typedText() const
{
    const QString t = text();
    if (inputMask().isEmpty()) {
        return t;
    }
    // A mask with no character typed reads as empty, not as its literals.
    for (const QChar c : t) {
        // E.g. a date mask showing only its separators has no letter or digit, so the field gets
        // an empty string rather than the literals.
        if (c.isLetterOrNumber()) {
            return t;
        }
    }
    return QString();
}

void TDBEdit::onTextEdited()
{
    m_typed = true;
    RecordSet *rs = dataSet();
    if (!rs || !field() || rs->state() != DataState::Browse) {
        return;
    }
    // Entering edit state shows the row again (a new one on an empty set):
    // what was typed is put back.
    const QString typed = text();
    const int cursor = cursorPosition();
    try {
        // m_typed is already true, so the state-change reload keeps the text; a reload marked
        // moved (the new row on an empty set) replaces it, and the saved text and cursor are
        // restored below.
        m_link->edit();
    } catch (const Erro &e) {
        m_typed = false;
        load(true);
        if (m_prompt) {
            m_prompt->erro(e.message());
        }
        return;
    }
    m_typed = true;
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
}

bool TDBEdit::commit()
{
    // Nothing typed, or a commit already running (its error box moves the focus and re-enters
    // through focusOutEvent): reported as success.
    if (!m_typed || m_committing) {
        return true;
    }
    Field *f = field();
    if (!f || !dataSet()->active()) {
        m_typed = false;
        return true;
    }
    // The error box takes the focus away: no second commit meanwhile.
    const QScopedValueRollback guard(m_committing, true);
    try {
        m_link->edit();
        f->setText(typedText());
    } catch (const Erro &e) {
        if (m_prompt) {
            m_prompt->erro(e.message());
        }
        // m_typed stays true, so the refused text remains for correction.
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A rule may keep the old value without a change being announced.
    load(true);
    return true;
}

void TDBEdit::focusInEvent(QFocusEvent *e)
{
    if (!m_typed) {
        load(false); // the text for editing
    }
    QLineEdit::focusInEvent(e);
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Switching to another application or opening a menu is not leaving the edit.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        return;
    }
    // After a refused commit the focus was taken back and the text stays; after a stored one the
    // display text is shown.
    if (commit() && !m_typed) {
        load(false); // the text for display
    }
}

void TDBEdit::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!commit()) {
            e->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_typed) {
            // Esc gives back the stored value; the row stays in edit state.
            m_typed = false;
            load(true);
            selectAll();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        posicionarNaMascara(*this);
    }
}

// --- TDBComboBox ------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent), m_link(new DBFieldLink(this))
{
    setEditable(false);
    connect(m_link, &DBFieldLink::changed, this, &TDBComboBox::refresh);
    connect(this, &QComboBox::activated, this, &TDBComboBox::onActivated);
}

void TDBComboBox::setDataField(RecordSet *rs, const QString &fieldName)
{
    m_link->setDataField(rs, fieldName);
}

void TDBComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    refresh();
}

void TDBComboBox::refresh()
{
    const Field *f = field();
    int i = -1;
    if (f && dataSet()->active()) {
        try {
            // Whole-text match ignoring case; no match gives index -1, an empty display.
            i = findText(f->text(), Qt::MatchFixedString);
        } catch (const Erro &) {
        }
    }
    setCurrentIndex(i);
}

void TDBComboBox::onActivated(int index)
{
    Field *f = field();
    // A choice that cannot be stored is undone by showing the field's value again.
    if (!f || !m_link->canModify() || index < 0) {
        refresh();
        return;
    }
    try {
        m_link->edit();
        f->setText(itemText(index));
    } catch (const Erro &e) {
        if (m_prompt) {
            m_prompt->erro(e.message());
        }
        setFocus(Qt::OtherFocusReason);
    }
    refresh();
}

void TDBComboBox::showPopup()
{
    if (!isReadOnly()) {
        QComboBox::showPopup();
    }
}

void TDBComboBox::keyPressEvent(QKeyEvent *e)
{
    // Tab and Backtab still move the focus off a read-only list; other keys are ignored and go to
    // the parent.
    if (isReadOnly() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TDBComboBox::wheelEvent(QWheelEvent *e)
{
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

// --- TDBCheckBox -----------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new DBFieldLink(this))
{
    connect(m_link, &DBFieldLink::changed, this, &TDBCheckBox::refresh);
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::onClicked);
}

void TDBCheckBox::setDataField(RecordSet *rs, const QString &fieldName)
{
    m_link->setDataField(rs, fieldName);
}

void TDBCheckBox::setValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

void TDBCheckBox::refresh()
{
    const Field *f = field();
    bool on = false;
    if (f && dataSet()->active()) {
        try {
            // Boolean fields use their value; others compare text with the checked value ignoring
            // case, so any other text shows unchecked.
            on = f->type() == FieldType::Boolean ? f->asBoolean() : f->text().compare(m_checked, Qt::CaseInsensitive) == 0;
        } catch (const Erro &) {
        }
    }
    const bool readOnly = !m_link->canModify();
    // QCheckBox has no read-only mode: mouse events pass through and focus is refused, while the
    // box still looks enabled.
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    setChecked(on);
}

void TDBCheckBox::onClicked(bool checked)
{
    Field *f = field();
    if (f && m_link->canModify()) {
        try {
            m_link->edit();
            f->setText(checked ? m_checked : m_unchecked);
        } catch (const Erro &e) {
            if (m_prompt) {
                m_prompt->erro(e.message());
            }
        }
    }
    // Shows the field's value again, undoing the click when it was not stored.
    refresh();
}
