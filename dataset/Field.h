#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>

class RecordSet;

enum class FieldType { Integer, LargeInt, Currency, Float, String, Memo, Date, Time, DateTime, Boolean, Blob };

// One column of a record set: its definition, its marks for writing back,
// its field events, and access to its value in the current row.
class Field
{
public:
    Field(RecordSet &owner, int index, QString name, FieldType type, int size);

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    RecordSet &dataSet() const { return m_owner; }
    bool isText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }
    // Numbers and money: shown right-aligned.
    bool isNumeric() const
    {
        return m_type == FieldType::Integer || m_type == FieldType::LargeInt || m_type == FieldType::Currency
               || m_type == FieldType::Float;
    }

    // Definition.
    QString displayLabel;
    bool required = false;
    bool readOnly = false;
    bool calculated = false; // filled by the record set's onCalcFields, never stored
    bool internal = false;   // kept with the row, set by code; not read nor written by the provider
    bool visible = true;
    QString displayFormat; // number pattern or date format for display (Formatos)
    QString editFormat;
    QString editMask; // "99999-999;0; "
    int displayWidth = 0;
    QStringList pickList;  // fixed choices offered by a grid cell
    QVariant defaultValue; // value of a new row
    int scale = 0;         // decimal places of an exact numeric column, as the server declares it

    // Marks that decide what the provider writes back.
    bool key = false;          // ID: finds the row, written on insert
    bool written = false;      // a column of the table itself
    bool serverFilled = false; // the server fills it when left empty (ID, CODIGO, SALDO)
    QString origin;            // "TABLE.COLUMN" it comes from, "" for an expression

    // A value the program draws for the user instead of one the user types
    // (a code COALESCE(MAX(CODIGO), 0) + 1): `drawValue` draws one for the
    // current row, and a rule calls draw() (before the row is posted) to
    // store it marked as drawn. A save that collides with another
    // workstation on a drawn value draws it again and retries; a value the
    // user typed is never replaced. Setting the field in any other way
    // (typing, a look-up) clears the mark.
    std::function<QVariant(Field &)> drawValue;
    void draw();
    bool isDrawn() const;

    // Field events. onGetText may change `text` (displayText: for display,
    // else for editing); onSetText stores what typed text means (and may
    // raise Erro or leave the value as it was); onValidate runs on every
    // change of value and may raise Erro to refuse it.
    std::function<void(Field &, QString &text, bool displayText)> onGetText;
    std::function<void(Field &, const QString &text)> onSetText;
    std::function<void(Field &)> onValidate;

    // The value in the current row (or the row being calculated).
    QVariant value() const;
    void setValue(const QVariant &v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    Currency asCurrency() const;
    double asFloat() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Text for editing and for display: the onGetText event, or the value
    // formatted with the fixed regional formats.
    QString text() const;
    QString displayText() const;
    // The same for the row at a position of the current order, with that row
    // as the current one for the events (and for calculated fields). The row
    // being edited gives its edit buffer; a row being inserted has no
    // position until it is posted.
    QString displayTextAt(int pos) const;
    QString textAt(int pos) const;
    // Stores typed text: the onSetText event, or the text converted to the
    // field's type ("" clears; a text that is not a valid value raises Erro).
    void setText(const QString &text);

    // The value converted to this field's type (raises Erro when it cannot be).
    QVariant convert(const QVariant &v) const;
    QString formatValue(const QVariant &v, bool display) const;

private:
    QString textOfRow(int pos, bool display) const;

    RecordSet &m_owner;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
};
