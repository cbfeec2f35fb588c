/*
 * Widgets for exclusive choices, optional dates and masked edits. TRadioGroup keeps one button per
 * item in an exclusive QButtonGroup whose ids are the item indexes, laid out in a column or in the
 * grid chosen by setColunas. TDatePicker enables its date only while its box is checked.
 * posicionarNaMascara moves a click back to the mask's first free position, and TMaskEdit calls it
 * on each left click.
 */
#include "widgets/Controles.h"

#include "base/Formatos.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TRadioGroup::TRadioGroup(const QString &title, QWidget *parent) : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    // The id sent is the index the button was given in setItems.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::changed);
}

void TRadioGroup::setItems(const QStringList &items)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // Rows per column, rounded up: 5 items in 2 columns give 3 rows, so items 0-2 fill column 0
    // and items 3-4 column 1. With no items this is 0, but the loop never runs to divide by it.
    const int linhas = (static_cast<int>(items.size()) + m_colunas - 1) / std::max(1, m_colunas);
    for (int i = 0; i < items.size(); ++i) {
        // Plain QRadioButton children of a group are the group's, not marks of their own.
        auto *b = new QRadioButton(items[i], this);
        b->setProperty("itemDoGrupo", true);
        m_group->addButton(b, i);
        if (auto *grade = qobject_cast<QGridLayout *>(layout())) {
            grade->addWidget(b, i % linhas, i / linhas);
        } else {
            layout()->addWidget(b);
        }
    }
}

void TRadioGroup::setColunas(int colunas)
{
    m_colunas = std::max(1, colunas);
    // Deleting a layout leaves the buttons already added in no layout, which is why setColunas
    // must come before setItems.
    delete layout();
    if (m_colunas > 1) {
        new QGridLayout(this);
    } else {
        new QVBoxLayout(this);
    }
}

int TRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No choice: exclusivity must be lifted to uncheck.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons()) {
        b->setChecked(false);
    }
    m_group->setExclusive(true);
}

int TRadioGroup::count() const
{
    return static_cast<int>(m_group->buttons().size());
}

TDatePicker::TDatePicker(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(caption, this))
    , m_edit(new QDateEdit(this))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_check);
    l->addWidget(m_edit);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edit->setDate(QDate::currentDate());
    // The date stays disabled until the box is checked; the toggled connection keeps the two in
    // step, setChecked included.
    m_edit->setEnabled(false);
    connect(m_check, &QCheckBox::toggled, m_edit, &QWidget::setEnabled);
}

bool TDatePicker::isChecked() const
{
    return m_check->isChecked();
}
void TDatePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
}
QDate TDatePicker::date() const
{
    return m_edit->date();
}
void TDatePicker::setDate(const QDate &date)
{
    m_edit->setDate(date);
}

void posicionarNaMascara(QLineEdit &edit)
{
    const QString mascara = edit.inputMask();
    if (mascara.isEmpty() || edit.hasSelectedText()) {
        return;
    }
    // The pattern's positions that take input (the rest are literals, an
    // escaped character among them) and the character of a free position.
    static const QString entrada = QStringLiteral("AaNnXx90DdHhBb#");
    const qsizetype fim = mascara.lastIndexOf(u';');
    const QStringView padrao = QStringView(mascara).left(fim >= 0 ? fim : mascara.size());
    // A Qt mask is pattern;blank: with "99999-999;_" the pattern is "99999-999" and the blank "_".
    // With no ';' the blank is a space.
    const QChar branco = fim >= 0 && fim + 1 < mascara.size() ? mascara[fim + 1] : QChar(u' ');
    QList<bool> posicoes;
    bool escapado = false;
    for (const QChar c : padrao) {
        if (escapado) {
            posicoes << false;
            escapado = false;
        } else if (c == u'\\') {
            escapado = true;
        } else if (c != u'<' && c != u'>' && c != u'!') {
            posicoes << entrada.contains(c);
        }
    }
    const QString texto = edit.displayText();
    // Only positions before the click are searched: "12___-___" clicked at 7 moves the cursor to
    // 2, while "12345-6__" clicked at 4 leaves it there.
    const qsizetype clique = std::min<qsizetype>({edit.cursorPosition(), texto.size(), posicoes.size()});
    for (qsizetype i = 0; i < clique; ++i) {
        if (posicoes[i] && texto[i] == branco) {
            edit.setCursorPosition(int(i));
            return;
        }
    }
}

TMaskEdit::TMaskEdit(QWidget *parent) : QLineEdit(parent)
{
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent *e)
{
    // The base handler places the cursor first; only then can it be moved back.
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        posicionarNaMascara(*this);
    }
}

void TMaskEdit::setMascara(QStringView mascara)
{
    const QString v = valor();
    // setText clears the modified flag, so the flag is read here and put back afterwards. The
    // value is read under the old mask and shown under the new one.
    const bool modificado = isModified();
    m_mascara = mascara.toString();
    setInputMask(m_mascara.isEmpty() ? QString() : fmt::mascaraQt(m_mascara));
    setText(m_mascara.isEmpty() ? v : fmt::aplicarMascara(m_mascara, v));
    setModified(modificado);
}

QString TMaskEdit::valor() const
{
    return m_mascara.isEmpty() ? text() : fmt::removerMascara(m_mascara, text());
}

void TMaskEdit::setValor(const QString &valor)
{
    setText(m_mascara.isEmpty() ? valor : fmt::aplicarMascara(m_mascara, valor));
    setModified(false);
}
