#pragma once

#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDateEdit;

// A group of exclusive choices with an index, -1 when none is chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TRadioGroup(const QString &title = QString(), QWidget *parent = nullptr);
    void setItems(const QStringList &items);
    // The items in `colunas` columns, filled one column after the other
    // (set before the items).
    void setColunas(int colunas);
    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;

signals:
    void changed(int index);

private:
    QButtonGroup *m_group;
    int m_colunas = 1;
};

// A date with a check box that says whether the date takes part.
class TDatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TDatePicker(const QString &caption = QString(), QWidget *parent = nullptr);
    bool isChecked() const;
    void setChecked(bool checked);
    QDate date() const;
    void setDate(const QDate &date);
    QCheckBox *checkBox() const { return m_check; }
    QDateEdit *dateEdit() const { return m_edit; }

private:
    QCheckBox *m_check;
    QDateEdit *m_edit;
};

// A line edit with an input mask takes digits wherever the click lands: run
// after a click, this moves the cursor back to the first free position of
// the mask at or before the point clicked (an empty field starts at its
// first position). A selection, or a click with no free position before
// it, is left as it is.
void posicionarNaMascara(QLineEdit &edit);

// An edit with a mask of the program's kind ("99999-999;0; ",
// base/Formatos.h), not bound to a record set: it shows a stored value
// through the mask and gives back what is stored for the text typed.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    // Empty: plain text. The value shown and whether the user modified it
    // stay as they were.
    void setMascara(QStringView mascara);
    const QString &mascara() const { return m_mascara; }

    // What is stored for the text: without the mask's literals when the
    // mask does not keep them.
    QString valor() const;
    // Shows a stored value; the edit counts as not modified.
    void setValor(const QString &valor);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString m_mascara;
};
