/*
 * Tests the grid model and the data-aware edit, combo and check-box controls against an in-memory
 * RecordSet. A FakePrompt records messages instead of showing dialogs. The helpers build a set
 * whose fields carry the rules under test: a yes/no text rule, a recall-kind text rule, a name
 * whose display reads another field, a validator that refuses negative quantities, an edit mask, a
 * calculated double of the price and a hidden field. Model tests drive the set and check rows,
 * roles and signals. Control tests place widgets in an active window and send real keys and
 * clicks, so focus changes behave as they do for a user.
 */
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"
#include "widgets/DBControls.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Records each message text and answers Ok without a dialog, so tests run unattended and can check
// exactly which rule message appeared.
class FakePrompt : public Prompt
{
public:
    QStringList textos;
    int mensagem(const QString &, const QString &texto, Icone, int) override
    {
        textos << texto;
        return Ok;
    }
};

// Field indexes in the order make() adds the fields. They only match while that order holds.
enum Col { ID, NOME, PRECO, ATIVO, QTDE, CEP, TIPO, DOBRO, OCULTO };

// A yes/no rule as the registration windows use it: only s or n change the value.
void simNao(Field &f, const QString &text)
{
    // The text is trimmed and uppercased, so " s " stores S. Any other text, the empty string
    // included, leaves the value alone without an error.
    const QString t = text.trimmed().toUpper();
    if (t == u"S" || t == u"N") {
        f.setValue(t);
    }
}

// The recall kinds: "Parcial"/"p" store P, "Total"/"t" store T, the rest changes nothing.
void tipoRecolhimento(Field &f, const QString &text)
{
    // Comparison ignores case, so "t", "T" and "total" all store T.
    const QString t = text.trimmed();
    if (t.compare(u"Parcial", Qt::CaseInsensitive) == 0 || t.compare(u"p", Qt::CaseInsensitive) == 0) {
        f.setValue(QStringLiteral("P"));
    } else if (t.compare(u"Total", Qt::CaseInsensitive) == 0 || t.compare(u"t", Qt::CaseInsensitive) == 0) {
        f.setValue(QStringLiteral("T"));
    }
}

std::unique_ptr<RecordSet> make()
{
    // Builds the fields only. The set has no rows until add() is called.
    auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsTeste"));
    Field &id = rs->addField(QStringLiteral("ID"), FieldType::Integer);
    id.key = true;
    id.readOnly = true;
    Field &nome = rs->addField(QStringLiteral("NOME"), FieldType::String, 10);
    nome.displayLabel = QStringLiteral("Nome");
    // The display of a name reads another field of the same row.
    nome.onGetText = [](Field &f, QString &text, bool display) {
        if (display && f.dataSet().fieldByName(QStringLiteral("ATIVO")).asString() == u"N") {
            text += QStringLiteral(" (inativo)");
        }
    };
    rs->addField(QStringLiteral("PRECO"), FieldType::Currency).displayLabel = QStringLiteral("Preço");
    rs->addField(QStringLiteral("ATIVO"), FieldType::String, 1).onSetText = simNao;
    Field &qtde = rs->addField(QStringLiteral("QTDE"), FieldType::Integer);
    qtde.onValidate = [](Field &f) {
        if (f.asInteger() < 0) {
            throw Erro(QStringLiteral("Quantidade negativa"));
        }
    };
    // With this mask, maskedEditStoresTheDigits expects only the eight digits to be stored, while
    // the control shows them with a dash.
    rs->addField(QStringLiteral("CEP"), FieldType::String, 8).editMask = QStringLiteral("99999-999;0; ");
    Field &tipo = rs->addField(QStringLiteral("TIPO"), FieldType::String, 1);
    tipo.onSetText = tipoRecolhimento;
    // P and T show as words, and any other stored value, including none, shows as empty text.
    tipo.onGetText = [](Field &f, QString &text, bool) {
        const QString v = f.asString();
        text = v == u"P" ? QStringLiteral("Parcial") : v == u"T" ? QStringLiteral("Total") : QString();
    };
    Field &dobro = rs->addField(QStringLiteral("DOBRO"), FieldType::Currency);
    // A calculated field gets its value from onCalcFields, and the model's flags make it not
    // editable.
    dobro.calculated = true;
    rs->addField(QStringLiteral("OCULTO"), FieldType::String, 5).visible = false;
    // Runs for each row: a PRECO of 1234,5 gives a DOBRO of 2469,00.
    rs->onCalcFields = [](RecordSet &r) {
        r.fieldByName(QStringLiteral("DOBRO"))
            .setValue(QVariant::fromValue(r.fieldByName(QStringLiteral("PRECO")).asCurrency() * 2));
    };
    // Called after every field has been added, so the set is created with all nine fields.
    rs->createDataSet();
    return rs;
}

// Appends and posts one full row. The price goes through setText, so it is parsed from comma text
// as a user would type it. QTDE is always 1, which later tests use as the value a refused edit
// must keep.
void add(RecordSet &rs, int id, const QString &nome, const char *preco, const char *ativo = "S")
{
    rs.append();
    rs.field(ID).setValue(id);
    rs.field(NOME).setValue(nome);
    rs.field(PRECO).setText(QString::fromLatin1(preco));
    rs.field(ATIVO).setValue(QString::fromLatin1(ativo));
    rs.field(QTDE).setValue(1);
    rs.post();
}

std::unique_ptr<RecordSet> filled()
{
    // Three rows in ID order, with Beta inactive. first() leaves Alfa current.
    auto rs = make();
    add(*rs, 1, QStringLiteral("Alfa"), "1234,5");
    add(*rs, 2, QStringLiteral("Beta"), "2", "N");
    add(*rs, 3, QStringLiteral("Gama"), "3");
    rs->first();
    return rs;
}

// One row of an ID and a DATA with no edit mask of its own.
std::unique_ptr<RecordSet> datas(QDate data)
{
    auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsDatas"));
    rs->addField(QStringLiteral("ID"), FieldType::Integer).key = true;
    rs->addField(QStringLiteral("DATA"), FieldType::Date);
    rs->createDataSet();
    rs->append();
    rs->field(0).setValue(1);
    // An invalid QDate leaves DATA null, giving an empty date field.
    if (data.isValid()) {
        rs->field(1).setValue(data);
    }
    rs->post();
    return rs;
}

// The model's text of one column, row by row.
QStringList column(const RecordSetModel &m, int field, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        // columnOf maps the field index to the model column, because the hidden field has no
        // column and shifts the ones after it.
        out << m.index(r, m.columnOf(field)).data(role).toString();
    }
    return out;
}

QStringList namesInOrder(const RecordSet &rs)
{
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        out << rs.valueAt(i, NOME).toString();
    }
    return out;
}

// Sends text one key at a time (keyClicks refuses characters outside ASCII).
void type(QWidget *w, const QString &text)
{
    // Each character goes as its own click event with the character as text, so ç and ã reach the
    // edit.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A window with the controls, active so that focus moves as it does for a user.
struct Janela {
    // The line edit outro is a focus target elsewhere in the window. Moving focus to it is how
    // tests make a control lose focus and store its text.
    QWidget w;
    // The layout and every widget added get w as parent, so they are destroyed with the window.
    QVBoxLayout *layout = new QVBoxLayout(&w);
    QLineEdit *outro = new QLineEdit(&w);

    Janela() { layout->addWidget(outro); }
    TDBEdit *edit(RecordSet &rs, int field, Prompt *p)
    {
        auto *e = new TDBEdit(&w);
        e->setDataField(&rs, rs.field(field).name());
        e->setPrompt(p);
        layout->addWidget(e);
        return e;
    }
    bool show()
    {
        w.show();
        w.activateWindow();
        // Focus events only arrive in an active window, so callers wrap this in QVERIFY and stop
        // when activation fails.
        return QTest::qWaitForWindowActive(&w);
    }
};

} // namespace

class TstDBControls : public QObject
{
    Q_OBJECT

private slots:
    // --- The grid's model ------------------------------------------------------------

    void modelShowsEachRowsDisplayText()
    {
        auto rs = filled();
        rs->field(CEP).visible = true;
        RecordSetModel m(rs.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The current row is Gama, yet the checks below expect each row formatted from its own
        // values, not from the current record.
        rs->setRecNo(2);

        QCOMPARE(m.columnCount(), 8); // the hidden field has no column
        QCOMPARE(m.columnOf(OCULTO), -1);
        QCOMPARE(m.headerData(m.columnOf(PRECO), Qt::Horizontal).toString(), QStringLiteral("Preço"));
        // Without a displayLabel the header is the field name.
        QCOMPARE(m.headerData(m.columnOf(ATIVO), Qt::Horizontal).toString(), QStringLiteral("ATIVO"));
        // Each row is formatted with its own values, also for calculated
        // fields and text events that read other fields of the row.
        QCOMPARE(column(m, NOME), (QStringList{"Alfa", "Beta (inativo)", "Gama"}));
        // Money is shown with a point for thousands and a comma with two decimals, so 1234,5
        // appears as 1.234,50.
        QCOMPARE(column(m, PRECO), (QStringList{"1.234,50", "2,00", "3,00"}));
        QCOMPARE(column(m, DOBRO), (QStringList{"2.469,00", "4,00", "6,00"}));
        // EditRole drops the thousands separator, and it also drops the display-only "(inativo)"
        // suffix checked on the next line.
        QCOMPARE(m.index(0, m.columnOf(PRECO)).data(Qt::EditRole).toString(), QStringLiteral("1234,50"));
        QCOMPARE(m.index(1, m.columnOf(NOME)).data(Qt::EditRole).toString(), QStringLiteral("Beta"));

        const auto align = [&](int field) {
            return m.index(0, m.columnOf(field)).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                   & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(PRECO), Qt::AlignRight);
        QCOMPARE(align(QTDE), Qt::AlignRight);
        QCOMPARE(align(NOME), Qt::AlignLeft);

        QVERIFY(m.flags(m.index(0, m.columnOf(NOME))) & Qt::ItemIsEditable);
        // The key field is read-only and DOBRO is calculated, so neither cell is editable.
        QVERIFY(!(m.flags(m.index(0, m.columnOf(ID))) & Qt::ItemIsEditable));
        QVERIFY(!(m.flags(m.index(0, m.columnOf(DOBRO))) & Qt::ItemIsEditable));

        // The row being edited shows its edit buffer, the others their stored values.
        rs->setRecNo(1);
        rs->edit();
        rs->field(PRECO).setText(QStringLiteral("10"));
        // "s" goes through simNao and stores S, so Beta loses its "(inativo)" suffix. The price 10
        // already gives DOBRO 20,00 from the edit buffer.
        rs->field(ATIVO).setText(QStringLiteral("s"));
        QCOMPARE(column(m, NOME), (QStringList{"Alfa", "Beta", "Gama"}));
        QCOMPARE(column(m, DOBRO), (QStringList{"2.469,00", "20,00", "6,00"}));
        QCOMPARE(m.currentRow(), 1);
        QVERIFY(m.index(1, 0).data(RecordSetModel::CurrentRowRole).toBool());
        QVERIFY(!m.index(0, 0).data(RecordSetModel::CurrentRowRole).toBool());
    }

    void modelFollowsInsertsPostsAndDeletes()
    {
        auto rs = filled();
        RecordSetModel m(rs.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy current(&m, &RecordSetModel::currentRowChanged);

        // A new row shows where it is inserted while being typed.
        rs->setRecNo(1);
        // insert() places the new row before the current one, so it appears at model row 1, ahead
        // of Beta.
        rs->insert();
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.currentRow(), 1);
        rs->field(NOME).setValue(QStringLiteral("Nova"));
        QCOMPARE(column(m, NOME), (QStringList{"Alfa", "Nova", "Beta (inativo)", "Gama"}));
        rs->post();
        // After the post, the model order matches the set's order wherever the row ended up.
        QCOMPARE(column(m, NOME, Qt::EditRole), namesInOrder(*rs));
        QCOMPARE(m.currentRow(), rs->recNo());

        // An appended row is the last one; cancelling drops it.
        rs->append();
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(m.currentRow(), 4);
        QCOMPARE(m.index(4, m.columnOf(NOME)).data().toString(), QString());
        QCOMPARE(m.index(3, m.columnOf(NOME)).data().toString(), QStringLiteral("Gama"));
        // Cancelling the appended row takes the model from five rows back to four.
        rs->cancel();
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(column(m, NOME, Qt::EditRole), namesInOrder(*rs));

        // Under a sort order a posted row moves to its place, and stays current.
        rs->setIndexFieldNames(QStringLiteral("NOME"));
        rs->append();
        rs->field(NOME).setValue(QStringLiteral("Bolo"));
        rs->post();
        QCOMPARE(column(m, NOME), (QStringList{"Alfa", "Beta (inativo)", "Bolo", "Gama", "Nova"}));
        // Sorted by name, Bolo falls between Beta and Gama at row 2, and currentRowChanged
        // reported that row last.
        QCOMPARE(m.currentRow(), 2);
        QCOMPARE(current.last().at(0).toInt(), 2);

        // A posted change, a delete.
        rs->setRecNo(0);
        rs->edit();
        rs->field(NOME).setValue(QStringLiteral("Zeta"));
        rs->post();
        QCOMPARE(column(m, NOME, Qt::EditRole), namesInOrder(*rs));
        rs->first();
        rs->remove();
        // After the delete, the model and the set agree on the count, the order and the current
        // row.
        QCOMPARE(m.rowCount(), rs->recordCount());
        QCOMPARE(column(m, NOME, Qt::EditRole), namesInOrder(*rs));
        QCOMPARE(m.currentRow(), rs->recNo());
    }

    void modelWaitsWhileControlsAreDisabled()
    {
        auto rs = filled();
        RecordSetModel m(rs.get());
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // While controls are disabled, the model emits no row signals and keeps reporting the
        // three rows it had.
        rs->disableControls();
        add(*rs, 4, QStringLiteral("Delta"), "4");
        add(*rs, 5, QStringLiteral("Epsilon"), "5");
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(m.rowCount(), 3);
        rs->enableControls();
        // enableControls brings the model up to date with one modelReset instead of a signal for
        // each added row.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(column(m, NOME, Qt::EditRole), namesInOrder(*rs));
    }

    void gridEditRunsTheFieldRule_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");

        QTest::newRow("s stores S") << int(ATIVO) << "s" << true << "S";
        QTest::newRow("n stores N") << int(ATIVO) << "N" << true << "N";
        // simNao ignores x and the empty text without an error, so setData still succeeds and the
        // cell keeps showing S.
        QTest::newRow("other letter keeps the value") << int(ATIVO) << "x" << true << "S";
        QTest::newRow("empty keeps the value") << int(ATIVO) << "" << true << "S";
        QTest::newRow("money typed") << int(PRECO) << "7,5" << true << "7,50";
        // The validator throws for a negative number, so setData returns false, editError fires
        // once and the cell still shows the stored 1.
        QTest::newRow("refused by the rule") << int(QTDE) << "-3" << false << "1";
        QTest::newRow("not a number") << int(QTDE) << "abc" << false << "1";
        // "t" stores T through tipoRecolhimento, and onGetText shows it as Total.
        QTest::newRow("recall kind by letter") << int(TIPO) << "t" << true << "Total";
    }

    void gridEditRunsTheFieldRule()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);

        auto rs = filled();
        RecordSetModel m(rs.get());
        QSignalSpy errors(&m, &RecordSetModel::editError);
        // Row 2 is Gama, while filled() left row 0 current.
        const QModelIndex cell = m.index(2, m.columnOf(field));

        QCOMPARE(m.setData(cell, typed), accepted);
        QCOMPARE(errors.count(), accepted ? 0 : 1);
        // The cell's row became current and stays in edit state until the grid leaves it.
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(rs->state(), DataState::Edit);
        QCOMPARE(cell.data().toString(), shown);
        // Moving the grid to another row posts the edited row, which returns the set to Browse.
        // The shown value must survive that post.
        QVERIFY(m.setCurrentRow(0));
        QCOMPARE(rs->state(), DataState::Browse);
        QCOMPARE(m.index(2, m.columnOf(field)).data().toString(), shown);
    }

    void gridErrorMessageComesFromTheRule()
    {
        auto rs = filled();
        RecordSetModel m(rs.get());
        QSignalSpy errors(&m, &RecordSetModel::editError);
        QVERIFY(!m.setData(m.index(0, m.columnOf(QTDE)), QStringLiteral("-1")));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Quantidade negativa"));
        // The calculated column refuses the edit outright, and the refused edits above leave QTDE
        // at 1.
        QVERIFY(!m.setData(m.index(0, m.columnOf(DOBRO)), QStringLiteral("5")));
        QCOMPARE(rs->field(QTDE).asInteger(), 1);
    }

    void gridLeavingRowsPostsOrDropsThem()
    {
        auto rs = filled();
        RecordSetModel m(rs.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Editing a cell of another row posts the row being edited first.
        QVERIFY(m.setData(m.index(0, m.columnOf(NOME)), QStringLiteral("Um")));
        // Editing a cell in row 2 first posts the pending change to row 0, so Um is stored before
        // row 2 becomes current.
        QVERIFY(m.setData(m.index(2, m.columnOf(NOME)), QStringLiteral("Tres")));
        QCOMPARE(rs->recNo(), 2);
        QCOMPARE(rs->valueAt(0, NOME).toString(), QStringLiteral("Um"));

        // A new row nobody typed into is dropped when the grid leaves it;
        // one with values is kept.
        rs->append();
        // The appended row has no values, so leaving it drops it and the model stays at three
        // rows.
        QVERIFY(m.setCurrentRow(0));
        QCOMPARE(m.rowCount(), 3);
        rs->append();
        QVERIFY(m.setData(m.index(3, m.columnOf(NOME)), QStringLiteral("Quatro")));
        QVERIFY(m.setCurrentRow(1));
        QCOMPARE(rs->recordCount(), 4);
        QCOMPARE(column(m, NOME), (QStringList{"Um", "Beta (inativo)", "Tres", "Quatro"}));

        // A post refused by the set is reported and the row stays current.
        rs->beforePost = [](RecordSet &) { throw Erro(QStringLiteral("Informe o nome")); };
        QSignalSpy errors(&m, &RecordSetModel::editError);
        QVERIFY(m.setData(m.index(1, m.columnOf(NOME)), QStringLiteral("Dois")));
        // The post that leaving row 1 needs is refused by beforePost. setCurrentRow returns false,
        // the message goes out through editError, and row 1 stays current in Edit.
        QVERIFY(!m.setCurrentRow(3));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Informe o nome"));
        QCOMPARE(m.currentRow(), 1);
        QCOMPARE(rs->state(), DataState::Edit);
    }

    // --- Data-aware controls -----------------------------------------------------------

    void editShowsTheCurrentRowAndFollowsIt()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *preco = j.edit(*rs, PRECO, &prompt);
        TDBEdit *nome = j.edit(*rs, NOME, &prompt);
        TDBEdit *id = j.edit(*rs, ID, &prompt);
        QVERIFY(j.show());

        // Without focus the edit shows the display form, with the thousands separator.
        QCOMPARE(preco->text(), QStringLiteral("1.234,50"));
        // The key field is read-only, and so is its edit.
        QVERIFY(id->isReadOnly());
        QVERIFY(!nome->isReadOnly());
        rs->next();
        QCOMPARE(nome->text(), QStringLiteral("Beta (inativo)"));
        QCOMPARE(preco->text(), QStringLiteral("2,00"));
        // With the focus it shows the text for editing.
        rs->first();
        preco->setFocus();
        QCOMPARE(preco->text(), QStringLiteral("1234,50"));
        nome->setFocus();
        // maxLength comes from the size of 10 given to NOME in make().
        QCOMPARE(nome->maxLength(), 10); // typing is limited to the field's size
        j.outro->setFocus();
        QCOMPARE(preco->text(), QStringLiteral("1.234,50"));
        // A change from code shows at once.
        rs->edit();
        rs->field(NOME).setValue(QStringLiteral("Outro"));
        QCOMPARE(nome->text(), QStringLiteral("Outro"));
        rs->cancel();
        QCOMPARE(nome->text(), QStringLiteral("Alfa"));
        rs->close();
        // A closed set leaves the edit read-only and empty.
        QVERIFY(nome->isReadOnly());
        QCOMPARE(nome->text(), QString());
    }

    void editStoresOnLeavingOrEnter()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *nome = j.edit(*rs, NOME, &prompt);
        TDBEdit *preco = j.edit(*rs, PRECO, &prompt);
        QVERIFY(j.show());

        nome->setFocus();
        nome->selectAll();
        // The helper is needed here because the name holds ç and ã.
        type(nome, QStringLiteral("Ação"));
        QCOMPARE(rs->state(), DataState::Edit);                       // typing starts the edit
        QCOMPARE(rs->field(NOME).asString(), QStringLiteral("Alfa")); // not stored yet
        QCOMPARE(nome->text(), QStringLiteral("Ação"));
        rs->field(QTDE).setValue(2); // another field changing keeps what is typed here
        QCOMPARE(nome->text(), QStringLiteral("Ação"));
        j.outro->setFocus();
        // Leaving the edit is what stores the typed text.
        QCOMPARE(rs->field(NOME).asString(), QStringLiteral("Ação"));

        preco->setFocus();
        preco->selectAll();
        QTest::keyClicks(preco, QStringLiteral("9,9"));
        // Return stores the text without moving focus, and the price is then redisplayed as 9,90.
        QTest::keyClick(preco, Qt::Key_Return);
        QCOMPARE(rs->field(PRECO).asCurrency(), Currency::parse(QStringLiteral("9.9")).value());
        QCOMPARE(preco->text(), QStringLiteral("9,90"));
        QVERIFY(preco->hasFocus());

        // Esc gives back the stored value.
        QTest::keyClicks(preco, QStringLiteral("5"));
        // Escape drops the typed 5 and shows the stored value again, so the focus change below
        // stores nothing new.
        QTest::keyClick(preco, Qt::Key_Escape);
        QCOMPARE(preco->text(), QStringLiteral("9,90"));
        j.outro->setFocus();
        QCOMPARE(rs->field(PRECO).asCurrency(), Currency::parse(QStringLiteral("9.9")).value());
    }

    // A post from a button or shortcut, with the focus still in the edit,
    // stores what was typed; a text the field refuses stops the post.
    void postTakesTheTypedTextFirst()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *preco = j.edit(*rs, PRECO, &prompt);
        QVERIFY(j.show());
        preco->setFocus();
        preco->selectAll();
        QTest::keyClicks(preco, QStringLiteral("7,5"));
        // The post comes from code while the typed text is still only in the edit. The post takes
        // that text first.
        rs->post();
        QCOMPARE(rs->field(PRECO).asCurrency(), Currency::parse(QStringLiteral("7.5")).value());
        QCOMPARE(rs->state(), DataState::Browse);

        preco->selectAll();
        QTest::keyClicks(preco, QStringLiteral("abc"));
        // "abc" is not a price. The prompt shows a message, the post throws ErroSilencioso, the
        // set stays in Edit and the focus stays in the edit.
        QVERIFY_THROWS_EXCEPTION(ErroSilencioso, rs->post());
        QCOMPARE(rs->state(), DataState::Edit);
        QVERIFY(!prompt.textos.isEmpty());
        QVERIFY(preco->hasFocus());
    }

    void editTypingOnAnEmptySetStartsARow()
    {
        auto rs = make();
        FakePrompt prompt;
        Janela j;
        TDBEdit *nome = j.edit(*rs, NOME, &prompt);
        QVERIFY(j.show());
        nome->setFocus();
        // Typing into a control of an empty set starts an Insert, and Return then stores the text
        // in the new row.
        QTest::keyClicks(nome, QStringLiteral("Novo"));
        QCOMPARE(rs->state(), DataState::Insert);
        QCOMPARE(nome->text(), QStringLiteral("Novo"));
        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(rs->field(NOME).asString(), QStringLiteral("Novo"));
    }

    void editRuleErrorKeepsTheFocusAndText_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("enter") << true;
        QTest::newRow("leaving") << false;
    }

    void editRuleErrorKeepsTheFocusAndText()
    {
        QFETCH(bool, byEnter);
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *qtde = j.edit(*rs, QTDE, &prompt);
        QVERIFY(j.show());

        qtde->setFocus();
        qtde->selectAll();
        QTest::keyClicks(qtde, QStringLiteral("-4"));
        if (byEnter) {
            QTest::keyClick(qtde, Qt::Key_Return);
        } else {
            j.outro->setFocus();
        }
        // The validator's message reaches the prompt exactly once, whether the edit was stored by
        // Return or by leaving the control.
        QCOMPARE(prompt.textos, QStringList{QStringLiteral("Quantidade negativa")});
        QVERIFY(qtde->hasFocus());
        QCOMPARE(qtde->text(), QStringLiteral("-4"));
        // The refused text stays in the edit, but the field keeps its old value of 1.
        QCOMPARE(rs->field(QTDE).asInteger(), 1);

        // Corrected, it is stored.
        qtde->selectAll();
        QTest::keyClicks(qtde, QStringLiteral("4"));
        j.outro->setFocus();
        QCOMPARE(rs->field(QTDE).asInteger(), 4);
        // Storing the corrected value produces no new message.
        QCOMPARE(prompt.textos.size(), 1);
    }

    void editRuleThatKeepsTheValueShowsItAgain()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *ativo = j.edit(*rs, ATIVO, &prompt);
        QVERIFY(j.show());
        ativo->setFocus();
        ativo->selectAll();
        QTest::keyClicks(ativo, QStringLiteral("x"));
        j.outro->setFocus();
        // simNao ignores x, so the field keeps S and the edit shows S again, with no message.
        QCOMPARE(ativo->text(), QStringLiteral("S"));
        QCOMPARE(rs->field(ATIVO).asString(), QStringLiteral("S"));
        QVERIFY(prompt.textos.isEmpty());
    }

    void editTakesTheFocusWhenItsFieldIsAsked()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *nome = j.edit(*rs, NOME, &prompt);
        TDBEdit *preco = j.edit(*rs, PRECO, &prompt);
        QVERIFY(j.show());
        j.outro->setFocus();
        // focusField moves the focus to the control bound to that field.
        rs->focusField(PRECO);
        QVERIFY(preco->hasFocus());
        rs->focusField(NOME);
        QVERIFY(nome->hasFocus());
    }

    void maskedEditStoresTheDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "01310100"
                               << "01310100"
                               << "01310-100";
        QTest::newRow("with the dash") << "01310-100"
                                       << "01310100"
                                       << "01310-100";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }

    void maskedEditStoresTheDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        auto rs = filled();
        rs->edit();
        // The stored digits 99999999 are shown through the mask as 99999-999.
        rs->field(CEP).setValue(QStringLiteral("99999999"));
        rs->post();
        FakePrompt prompt;
        Janela j;
        TDBEdit *cep = j.edit(*rs, CEP, &prompt);
        QVERIFY(j.show());
        QCOMPARE(cep->text(), QStringLiteral("99999-999"));

        cep->setFocus();
        cep->selectAll();
        // Delete clears the selected masked text, so the typed digits start from an empty field.
        QTest::keyClick(cep, Qt::Key_Delete);
        QTest::keyClicks(cep, typed);
        j.outro->setFocus();
        QVERIFY(prompt.textos.isEmpty());
        QCOMPARE(rs->field(CEP).asString(), stored);
        // With nothing typed, only the dash of the mask remains visible.
        QCOMPARE(cep->displayText().trimmed(), shown.isEmpty() ? QStringLiteral("-") : shown);
    }

    // A click anywhere in an empty masked field types from its first free
    // position; a date field has the date mask, so typing over the date
    // shown (selected, or from the first position after Tab) replaces it.
    void maskedEditTakesDigitsWhereverClicked_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("comeco"); // typed first, from the left
        QTest::addColumn<QString>("typed");  // typed after the click
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty postal code") << false << ""
                                           << "01310100"
                                           << "01310100";
        QTest::newRow("postal code begun") << false << "013"
                                           << "10100"
                                           << "01310100";
        QTest::newRow("empty date") << true << ""
                                    << "18122026"
                                    << "18/12/2026";
    }

    void maskedEditTakesDigitsWhereverClicked()
    {
        QFETCH(bool, data);
        QFETCH(QString, comeco);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // A null date gives an empty DATA field, and field 1 of that set is DATA.
        auto rs = data ? datas(QDate()) : filled();
        FakePrompt prompt;
        Janela j;
        TDBEdit *e = j.edit(*rs, data ? 1 : CEP, &prompt);
        QVERIFY(j.show());
        e->setFocus();
        // home(false) puts the cursor at the start without selecting, so comeco fills the first
        // positions.
        e->home(false);
        QTest::keyClicks(e, comeco);
        j.outro->setFocus();
        // The click lands three quarters of the way across the control, past the first free
        // position.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() * 3 / 4, e->height() / 2));
        QVERIFY(e->hasFocus());
        QTest::keyClicks(e, typed);
        j.outro->setFocus();
        QVERIFY2(prompt.textos.isEmpty(), qPrintable(prompt.textos.join(u'\n')));
        // Dates are compared in their shown form. For the postal code, 013 and then 10100 must
        // join as 01310100.
        QCOMPARE(data ? fmt::data(rs->field(1).asDate()) : rs->field(CEP).asString(), stored);
    }

    void dateEditTypingOverTheDateReplacesIt_data()
    {
        QTest::addColumn<bool>("selecionar");
        QTest::newRow("selected") << true;
        QTest::newRow("after Tab") << false;
    }

    void dateEditTypingOverTheDateReplacesIt()
    {
        QFETCH(bool, selecionar);
        auto rs = datas(QDate(2026, 12, 14));
        FakePrompt prompt;
        Janela j;
        TDBEdit *e = j.edit(*rs, 1, &prompt);
        QVERIFY(j.show());
        QCOMPARE(e->text(), QStringLiteral("14/12/2026"));
        j.outro->setFocus();
        // Tab from outro moves the focus to the date edit, the next widget in the layout, without
        // selecting anything.
        QTest::keyClick(j.outro, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        if (selecionar) {
            e->selectAll();
        }
        QTest::keyClicks(e, QStringLiteral("18122026"));
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY2(prompt.textos.isEmpty(), qPrintable(prompt.textos.join(u'\n')));
        // The eight digits replace 14/12/2026 entirely, giving 18 December.
        QCOMPARE(rs->field(1).asDate(), QDate(2026, 12, 18));
    }

    void comboStoresTheChosenItem()
    {
        auto rs = filled();
        rs->edit();
        rs->field(TIPO).setValue(QStringLiteral("P"));
        rs->post();
        FakePrompt prompt;
        Janela j;
        auto *tipo = new TDBComboBox(&j.w);
        tipo->setItems({QStringLiteral("Parcial"), QStringLiteral("Total")});
        tipo->setDataField(rs.get(), QStringLiteral("TIPO"));
        tipo->setPrompt(&prompt);
        j.layout->addWidget(tipo);
        QVERIFY(j.show());

        // The stored P shows as the Parcial item.
        QCOMPARE(tipo->currentText(), QStringLiteral("Parcial"));
        rs->next();
        // Beta has no TIPO, so no item is selected.
        QCOMPARE(tipo->currentIndex(), -1); // no kind stored
        tipo->setFocus();
        // Down from no selection picks the first item. That starts an edit, and the text Parcial
        // passes through tipoRecolhimento, which stores P.
        QTest::keyClick(tipo, Qt::Key_Down);
        QCOMPARE(rs->state(), DataState::Edit);
        QCOMPARE(rs->field(TIPO).asString(), QStringLiteral("P"));
        QTest::keyClick(tipo, Qt::Key_Down);
        QCOMPARE(rs->field(TIPO).asString(), QStringLiteral("T"));
        rs->post();
        rs->first();
        QCOMPARE(tipo->currentText(), QStringLiteral("Parcial"));
        // With the field read-only and the combo refreshed, Down neither starts an edit nor
        // changes the selection.
        rs->field(TIPO).readOnly = true;
        tipo->refresh();
        QTest::keyClick(tipo, Qt::Key_Down);
        QCOMPARE(rs->state(), DataState::Browse);
        QCOMPARE(tipo->currentText(), QStringLiteral("Parcial"));
    }

    void checkBoxStoresItsValues()
    {
        auto rs = filled();
        FakePrompt prompt;
        Janela j;
        auto *ativo = new TDBCheckBox(&j.w);
        ativo->setDataField(rs.get(), QStringLiteral("ATIVO"));
        ativo->setPrompt(&prompt);
        j.layout->addWidget(ativo);
        QVERIFY(j.show());
        // Alfa's S shows as checked and Beta's N as unchecked.
        QVERIFY(ativo->isChecked());
        rs->next();
        QVERIFY(!ativo->isChecked());
        ativo->setFocus();
        // Space toggles the box and stores S, and a second Space stores N again.
        QTest::keyClick(ativo, Qt::Key_Space);
        QCOMPARE(rs->field(ATIVO).asString(), QStringLiteral("S"));
        QTest::keyClick(ativo, Qt::Key_Space);
        QCOMPARE(rs->field(ATIVO).asString(), QStringLiteral("N"));
        QVERIFY(!ativo->isChecked());
    }
};

// The controls are widgets, so this macro starts a full QApplication.
QTEST_MAIN(TstDBControls)
#include "tst_dbcontrols.moc"
