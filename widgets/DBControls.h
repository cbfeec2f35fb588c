#pragma once

#include "dataset/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class Field;
class Prompt;

// The binding of a control to one field of a record set's current row: it
// finds the field by name each time (opening a set defines its fields
// anew) and tells the control when to show the value again.
class DBFieldLink : public QObject
{
    Q_OBJECT

public:
    explicit DBFieldLink(QWidget *control);

    void setDataField(RecordSet *rs, const QString &fieldName);
    RecordSet *dataSet() const { return m_rs; }
    const QString &dataField() const { return m_name; }
    Field *field() const; // nullptr when unbound or the set has no such field
    // The set is open and the field may be changed by the user.
    bool canModify() const;
    // Read-only for this control only (a right of the user, say): the field
    // itself stays writable, so cloning and importing still copy its value.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // Puts the set in edit state (a new row when it is empty).
    void edit();

signals:
    // The value may have changed. `moved`: another row became current, the
    // rows were re-read, or the row was posted or cancelled, so text typed
    // but not stored no longer belongs to anything.
    void changed(bool moved);

private:
    QWidget *m_control;
    QPointer<RecordSet> m_rs;
    QString m_name;
    bool m_readOnly = false;
};

// A data-aware line edit. It shows the field's text for editing while it
// has the focus and its display text otherwise. It takes the field's edit
// mask; a date field without one takes the date mask ("99/99/9999"). Typing puts the record set
// in edit state; the text is stored through the field (so its rules run)
// when the edit loses the focus or on Enter. A refused text is reported
// through the prompt and the focus stays in the edit with the text typed.
class TDBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDBEdit(QWidget *parent = nullptr);

    void setDataField(RecordSet *rs, const QString &fieldName);
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }
    RecordSet *dataSet() const { return m_link->dataSet(); }
    const QString &dataField() const { return m_link->dataField(); }
    Field *field() const { return m_link->field(); }

    // Stores text typed and not yet stored; false when the field refused it.
    bool commit();
    // Shows the field again, also reading its read-only mark, mask and size.
    void refresh();
    // The user may not type here, whatever the field allows.
    void setSomenteLeitura(bool somenteLeitura);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void load(bool discard);
    void onTextEdited();
    QString typedText() const;

    DBFieldLink *m_link;
    Prompt *m_prompt = nullptr;
    bool m_typed = false; // the text shown was typed and is not stored yet
    bool m_committing = false;
};

// A data-aware drop-down list with a fixed list of items ("N"/"S", the
// recall kinds): the item matching the field's text is shown, and choosing
// one stores its text through the field at once.
class TDBComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TDBComboBox(QWidget *parent = nullptr);

    void setDataField(RecordSet *rs, const QString &fieldName);
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }
    void setItems(const QStringList &items);
    RecordSet *dataSet() const { return m_link->dataSet(); }
    const QString &dataField() const { return m_link->dataField(); }
    Field *field() const { return m_link->field(); }
    bool isReadOnly() const { return !m_link->canModify(); }
    void refresh();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void onActivated(int index);

    DBFieldLink *m_link;
    Prompt *m_prompt = nullptr;
};

// A data-aware check box: checked when the field's text is the checked
// value (or a logical field is true); a click stores the checked or the
// unchecked value through the field.
class TDBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TDBCheckBox(QWidget *parent = nullptr);

    void setDataField(RecordSet *rs, const QString &fieldName);
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }
    void setValues(const QString &checked, const QString &unchecked);
    RecordSet *dataSet() const { return m_link->dataSet(); }
    Field *field() const { return m_link->field(); }
    void refresh();

private:
    void onClicked(bool checked);

    DBFieldLink *m_link;
    Prompt *m_prompt = nullptr;
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
};
