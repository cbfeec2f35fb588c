/*
 * Exercises the registration window TfCadastro through a small subclass over the subjects record
 * set, driving it with real key and mouse events and with scripted answers to its questions. Each
 * slot builds its own window on the shared data module m_dm, and init clears the planned and seen
 * answers, the held modifiers and the subjects set, so every test starts from a closed set.
 * Answers are planned in m_respostas.planejadas, and each question the program asks shows up in
 * m_respostas.vistas as "title|text". Settings go to a temporary folder, so marks saved by one
 * window are read back by the next, and the modifiers the windows see come from m_teclas.
 */
#include "Janela.h"
#include "TestDb.h"

#include "app/Aplicacao.h"
#include "data/ModuloDados.h"
#include "base/Prompt.h"
#include "forms/Cadastro.h"
#include "widgets/Controles.h"
#include "widgets/DBControls.h"
#include "forms/Dialogo.h"
#include "widgets/MDBGrid.h"
#include "widgets/Teclado.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A small registration window over the subjects, with one control of each
// kind whose marks are remembered.
class TfTeste : public TfCadastro
{
public:
    // Sets the three queries the window chooses between, then builds the form tab with two edits
    // bound to CODIGO and NOME, an unbound edit with a labelled key, and the search tab with a
    // check box, a twelve-item radio group, a date picker and a checkable action, one control of
    // each kind whose marks are saved.
    TfTeste(TdmA &dm) : TfCadastro(dm, QStringLiteral("fTeste"), *dm.cdsAssunto)
    {
        // "1 = 2" matches no row but still gives the table's columns, so a window opened on it has
        // an active, empty set, which closingWithAPendingEdit checks.
        SelectNenhum = QStringLiteral("SELECT * FROM ASSUNTO WHERE 1 = 2");
        // openingOnACode relies on this query, with :CODIGO taken from Codigo, to load only the
        // row of code 1.
        SelectPesquisa = QStringLiteral("SELECT * FROM ASSUNTO WHERE CODIGO = :CODIGO");
        // The trailing space lets callers append "ORDER BY CODIGO" directly, as pickerByKeyboard
        // and pickerChoosesARow do.
        SelectTodos = QStringLiteral("SELECT * FROM ASSUNTO ");
        auto *form = new QVBoxLayout(tsFormulario);
        codigo = new TDBEdit(tsFormulario);
        // Binding to the window's own record set makes typed text land in its CODIGO field, which
        // cancelDiscardsARefusedText and newRowFocusAndTheCodesAfterApplying check.
        codigo->setDataField(&registros(), QStringLiteral("CODIGO"));
        codigo->setPrompt(dm.prompt());
        form->addWidget(codigo);
        nome = new TDBEdit(tsFormulario);
        nome->setDataField(&registros(), QStringLiteral("NOME"));
        nome->setPrompt(dm.prompt());
        // Not bound to any field: it is the edit that receives the picker's chosen code and the
        // target of Enter and Up in enterMovesBetweenEdits.
        outro = new QLineEdit(tsFormulario);
        form->addWidget(nome);
        // A field's key of the same letter as the list's tab ("&Lista").
        auto *rotulo = new QLabel(QStringLiteral("&Lançamento"), tsFormulario);
        rotulo->setBuddy(outro);
        form->addWidget(rotulo);
        form->addWidget(outro);
        auto *criterios = new QVBoxLayout(tsPesquisa);
        cbTodos = new QCheckBox(QStringLiteral("Todos"), tsPesquisa);
        // The object name is the key of the saved mark: the stored value must contain "cbTodos;".
        cbTodos->setObjectName(QStringLiteral("cbTodos"));
        rgOrdem = new TRadioGroup(QStringLiteral("Ordem"), tsPesquisa);
        rgOrdem->setObjectName(QStringLiteral("rgOrdem"));
        QStringList itens;
        // Twelve items allow index 10, a two-digit index, which
        // marksAreRememberedAndCtrlForgetsThem expects to find stored as "rgOrdem;010;".
        for (int i = 0; i < 12; ++i) {
            itens << QString::number(i);
        }
        rgOrdem->setItems(itens);
        dtpInicio = new TDatePicker(QStringLiteral("Início"), tsPesquisa);
        dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
        // Parented to the window so it is deleted with it; checkable so its state is saved among
        // the marks like the widgets' states.
        aPintar = new QAction(QStringLiteral("Pintar"), this);
        aPintar->setObjectName(QStringLiteral("aPintar"));
        aPintar->setCheckable(true);
        criterios->addWidget(cbTodos);
        criterios->addWidget(rgOrdem);
        criterios->addWidget(dtpInicio);
    }
    // The controls are owned by their Qt parents (the tab pages or the window) and are deleted
    // with the window; the tests only read and drive them.
    TDBEdit *codigo;
    TDBEdit *nome;
    QLineEdit *outro;
    QCheckBox *cbTodos;
    TRadioGroup *rgOrdem;
    TDatePicker *dtpInicio;
    QAction *aPintar;
};

} // namespace

// Each private slot is a test run by QTest in order, with init before each one; the base class
// supplies m_dm, m_respostas and the database helpers.
class TstCadastro : public testdb::Banco
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Read by the keyboard hook installed in initTestCase; holding Ctrl while a window closes
    // makes it forget its marks.
    Qt::KeyboardModifiers m_teclas = Qt::NoModifier;

    // Opens the same organization and application the windows write their marks under; after
    // initTestCase moves the user scope, this reads from the temporary folder.
    QSettings settings() { return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto")); }

private slots:
    void initTestCase()
    {
        // Must run before any QSettings is built so that no test reads or writes the user's real
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // The lambda reads m_teclas on every call, so changing it in the middle of a test takes
        // effect at the next key read.
        teclado::substituir([this] { return m_teclas; });
        QVERIFY(criarBanco(QStringLiteral("tst_cadastro")));
        // The cast succeeds because main constructs an Aplicacao; from here on every question a
        // window asks is answered by m_respostas.
        qobject_cast<Aplicacao *>(qApp)->setPrompt(&m_respostas);
    }

    void cleanupTestCase()
    {
        // Closing the set before dropping the database leaves no open query on it.
        m_dm.cdsAssunto->close();
        apagarBanco();
    }

    void init()
    {
        // Clearing both lists keeps answers left over from one test from being consumed by the
        // next.
        m_respostas.planejadas.clear();
        m_respostas.vistas.clear();
        m_teclas = Qt::NoModifier;
        // Windows open the shared subjects set on show; closing it here makes each test start from
        // the window's own opening query.
        m_dm.cdsAssunto->close();
    }

    // Three windows in a row: the first sets every mark and saves them on close, the second finds
    // them restored and closes with Ctrl held, which removes the saved key, and the third shows
    // the defaults again.
    void marksAreRememberedAndCtrlForgetsThem()
    {
        {
            TfTeste w(m_dm);
            w.show();
            QVERIFY(!w.cbTodos->isChecked());
            w.cbTodos->setChecked(true);
            w.rgOrdem->setItemIndex(10);
            w.dtpInicio->setChecked(true);
            w.aPintar->setChecked(true);
            // With nothing edited no question is asked, so close succeeds without a planned
            // answer.
            QVERIFY(w.close());
        }
        const QString valor = settings().value(QStringLiteral("Marcado/fTeste")).toString();
        // Each mark is stored as the object name followed by ";"; the radio group adds its index
        // in three digits.
        for (const char *parte : {"cbTodos;", "rgOrdem;010;", "dtpInicio;", "aPintar;"}) {
            QVERIFY2(valor.contains(QLatin1String(parte)), qPrintable(valor));
        }
        {
            TfTeste w(m_dm);
            w.show();
            QVERIFY(w.cbTodos->isChecked());
            QCOMPARE(w.rgOrdem->itemIndex(), 10);
            QVERIFY(w.dtpInicio->isChecked());
            QVERIFY(w.aPintar->isChecked());
            m_teclas = Qt::ControlModifier; // Ctrl held while closing
            QVERIFY(w.close());
        }
        QVERIFY(!settings().contains(QStringLiteral("Marcado/fTeste")));
        TfTeste w(m_dm);
        w.show();
        QVERIFY(!w.cbTodos->isChecked());
        // -1 is the radio group's "no item chosen", so the forgotten mark leaves no default
        // selection behind.
        QCOMPARE(w.rgOrdem->itemIndex(), -1);
        w.close();
    }

    // A row appended and typed into, never posted: closing must ask "Aplicar?"; Cancelar keeps the
    // window and the row in Insert, and Sim applies it to the database before closing.
    void closingWithAPendingEdit()
    {
        TfTeste w(m_dm);
        w.show();
        RecordSet &rs = w.registros();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsFormulario);
        // On failure the message shows the questions seen and the record count, to tell a failed
        // opening query from leftover rows.
        QVERIFY2(rs.active() && rs.isEmpty(), qPrintable(m_respostas.vistas.join(u'|') + QString::number(rs.recordCount())));
        rs.append();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Palavras"));
        QVERIFY(!w.bAtualizar->isEnabled()); // refresh is off while editing
        QVERIFY(w.aAplicar->isEnabled());

        // The planned answer is consumed by the single question the close asks.
        m_respostas.planejadas = {Prompt::Cancelar};
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(m_respostas.vistas, QStringList{"Aplicar|Aplicar?"});
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Palavras"));

        m_respostas.planejadas = {Prompt::Sim};
        QVERIFY(w.close());
        // A count of exactly 1 shows the row was posted and applied once, not left in the cache.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = 'Palavras'")).toInt(), 1);
    }

    // A posted row stays in the local cache (changeCount 1); starting a search must first ask to
    // apply: Cancelar keeps the change and refuses the search, Nao drops the change and the search
    // goes on.
    void searchAsksToApplyFirst()
    {
        TfTeste w(m_dm);
        w.show();
        RecordSet &rs = w.registros();
        rs.append();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Descartado"));
        rs.post();
        QVERIFY(rs.changeCount() == 1 && w.aCancelar->isEnabled());

        m_respostas.planejadas = {Prompt::Cancelar};
        QVERIFY(!w.aPesquisarExecute());
        QCOMPARE(rs.changeCount(), 1);

        m_respostas.planejadas = {Prompt::Nao};
        QVERIFY(w.aPesquisarExecute());
        // After Nao the cache is empty and nothing was sent, so the row never reaches the server.
        QCOMPARE(rs.changeCount(), 0);
        QVERIFY(!w.aAplicar->isEnabled());
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = 'Descartado'")).toInt(), 0);
        w.close();
    }

    // Setting Codigo before show makes the window open on that row alone; the database holds
    // subject 1 named "Revista".
    void openingOnACode()
    {
        TfTeste w(m_dm);
        w.Codigo = 1;
        w.show();
        QCOMPARE(w.registros().recordCount(), 1);
        QCOMPARE(w.registros().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Revista"));
        QCOMPARE(w.nome->text(), QStringLiteral("Revista"));
        QVERIFY(w.bAtualizar->isEnabled());
        // Clonar is only useful with a current row, so it is enabled once the row is loaded.
        QVERIFY(w.aClonar->isEnabled());
        w.close();
    }

    void cloneAndDeleteAll()
    {
        TfTeste w(m_dm);
        w.Codigo = 1;
        w.show();
        RecordSet &rs = w.registros();
        // Cloning puts the set in Insert with the names copied and ID and CODIGO left null, so the
        // database gives the copy new keys.
        w.aClonarExecute();
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Revista"));
        QVERIFY(rs.fieldByName(QStringLiteral("ID")).isNull());
        QVERIFY(rs.fieldByName(QStringLiteral("CODIGO")).isNull());
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Revista 2"));
        rs.post();
        QCOMPARE(rs.recordCount(), 2);

        m_respostas.planejadas = {Prompt::Cancelar};
        w.aDeletarTodosExecute();
        QCOMPARE(rs.recordCount(), 2);
        m_respostas.planejadas = {Prompt::Ok};
        w.aDeletarTodosExecute();
        QVERIFY(rs.isEmpty());
        QCOMPARE(m_respostas.vistas.last(), QStringLiteral("Deletar|Deletar todos?"));
        // Nothing reached the server yet.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE CODIGO = 1")).toInt(), 1);
        // Cancelling the cached changes undoes the deletes and drops the cloned insert too, so
        // only the original row is left.
        w.aCancelarExecute();
        QCOMPARE(rs.recordCount(), 1);
        w.close();
    }

    // A list exported in csv reads back through the import of the same window.
    void exportThenImport()
    {
        // A name with ";" shows how the csv export handles its separator inside a value.
        m_dm.Conexao().execute(QStringLiteral("INSERT INTO ASSUNTO (NOME) VALUES ('Culinária; receitas')"));
        TfTeste w(m_dm);
        w.show();
        RecordSet &rs = w.registros();
        rs.commandText = w.SelectTodos;
        rs.open();
        const int antes = rs.recordCount();
        QVERIFY(antes >= 2);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("Assunto.csv"));
        // executar returns false when the call fails, so a failing export or import fails the
        // test.
        QVERIFY(w.executar([&] { w.exportarPara(arquivo); }));
        int vistas = 0;
        // The preview sees the set read from the file before it is merged; returning true lets the
        // import go on.
        w.previaImportacao = [&](RecordSet &importar) {
            vistas = importar.recordCount();
            return true;
        };
        QVERIFY(w.executar([&] { w.importarDe(arquivo); }));
        QCOMPARE(vistas, antes);
        // The import appends: with antes rows read back, the set holds twice as many, and each
        // imported row is one cached change until applied.
        QCOMPARE(rs.recordCount(), 2 * antes);
        QCOMPARE(rs.changeCount(), antes);
        QVERIFY(w.aAplicarExecute());
        // New keys and codes; the same names (a ";" inside a name splits it, as the format has no quoting).
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = 'Revista'")).toInt(), 2);
        // Equal counts mean every code is distinct, so the imported rows got new codes rather than
        // the exported ones.
        QCOMPARE(m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(DISTINCT CODIGO) FROM ASSUNTO")).toInt(),
                 m_dm.Conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO")).toInt());
        w.close();
    }

    // The window must be active for key clicks to reach the focus widget; Return both writes the
    // text to the field and moves to the next edit, and Up moves back.
    void enterMovesBetweenEdits()
    {
        TfTeste w(m_dm);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.nome->setFocus();
        QTest::keyClicks(w.nome, QStringLiteral("Jornal"));
        QTest::keyClick(w.nome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.outro);
        QCOMPARE(w.registros().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Jornal"));
        QTest::keyClick(w.outro, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.nome);
        // The typed text left a pending row, so the close asks and Nao discards it.
        m_respostas.planejadas = {Prompt::Nao};
        w.close();
    }

    // With RetornarJanelaAnterior set, OK leaves the dialog open; cleared, OK closes it accepted.
    void dialogCanStayOpen()
    {
        TfDialogo d(m_dm, QStringLiteral("fDialogo"));
        d.show();
        m_dm.preferencias.RetornarJanelaAnterior = true;
        d.aOK->trigger();
        QVERIFY(d.isVisible());
        m_dm.preferencias.RetornarJanelaAnterior = false;
        d.aOK->trigger();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A failure that escapes an event handler is shown in the error box, the
    // cursor comes back and the program goes on with its windows as they were.
    void failuresEscapingAHandlerAreShown()
    {
        TfTeste w(m_dm);
        QVERIFY(testdb::ativar(w));
        // Declared after w, so it is destroyed first and leaves its parent before the window
        // deletes its children.
        QPushButton botao(QStringLiteral("Falhar"), w.tsFormulario);
        // The exception leaves Qt's signal delivery; the override cursor is set first so the test
        // can see the application's handler restore it.
        QObject::connect(&botao, &QPushButton::clicked, &botao, [] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            throw Erro(QStringLiteral("Falhou ao gravar."));
        });
        botao.show();
        QTest::mouseClick(&botao, Qt::LeftButton);
        QCOMPARE(m_respostas.vistas, QStringList{"Erro|Falhou ao gravar."});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w.isVisible());

        // Searching with a new row the rules refuse: the question first, the
        // rule's message, the row kept for the user to finish.
        RecordSet &rs = w.registros();
        // An appended row with an empty NOME: answering Sim tries to apply, the rule refuses, and
        // the search is refused with the row still in Insert.
        rs.append();
        m_respostas.vistas.clear();
        m_respostas.planejadas = {Prompt::Sim};
        QVERIFY(!w.aPesquisarExecute());
        QCOMPARE(m_respostas.vistas, (QStringList{"Aplicar|Aplicar?", "Erro|O campo 'Nome' deve ter um valor"}));
        QCOMPARE(rs.state(), DataState::Insert);
        m_respostas.planejadas = {Prompt::Nao};
        QVERIFY(w.close());
    }

    // One rule for Esc on every tab: a row being edited is given up first;
    // with nothing being edited the window closes, through the same
    // "Aplicar?" as the title bar when changes are cached.
    void escGoesThroughTheQuestion()
    {
        TfTeste w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.registros();
        rs.append();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Pendente"));
        w.outro->setFocus();
        // First Esc: a row is being edited, so it is cancelled without a question; the appended
        // row was the only one, so the set is empty.
        QTest::keyClick(w.outro, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QVERIFY(m_respostas.vistas.isEmpty());
        QCOMPARE(rs.state(), DataState::Browse);
        QVERIFY(rs.isEmpty());

        rs.append();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Pendente"));
        rs.post();
        m_respostas.planejadas = {Prompt::Cancelar};
        // Second Esc: nothing is being edited but a posted change is cached, so "Aplicar?" is
        // asked and Cancelar keeps the window.
        QTest::keyClick(w.outro, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(m_respostas.vistas, QStringList{"Aplicar|Aplicar?"});
        QCOMPARE(rs.changeCount(), 1);

        // The same two steps on the list tab with the grid focused, to show Esc follows one rule
        // on every tab.
        w.pcCadastro->setCurrentWidget(w.tsLista);
        w.dbgLista->setFocus();
        rs.edit();
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Mudado"));
        m_respostas.vistas.clear();
        // Esc cancels the edit without a question and brings back the posted "Pendente".
        QTest::keyClick(w.dbgLista, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QVERIFY(m_respostas.vistas.isEmpty());
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Pendente"));

        m_respostas.planejadas = {Prompt::Nao};
        // Now only the cached change is left: Nao discards it and the window closes.
        QTest::keyClick(w.dbgLista, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(m_respostas.vistas, QStringList{"Aplicar|Aplicar?"});
        QCOMPARE(rs.changeCount(), 0);
    }

    // A picker by keyboard: Alt+L puts the focus in the list, where Enter
    // chooses the current row; Esc closes it without choosing, from the
    // list as from the form.
    void pickerByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("Alt+L Enter") << QList<int>{Qt::ALT | Qt::Key_L, Qt::Key_Return} << true;
        // The field's "&Lançamento" never takes the list's key.
        QTest::newRow("Alt+L twice, Enter") << QList<int>{Qt::ALT | Qt::Key_L, Qt::ALT | Qt::Key_L, Qt::Key_Return} << true;
        QTest::newRow("Alt+L Esc") << QList<int>{Qt::ALT | Qt::Key_L, Qt::Key_Escape} << false;
        QTest::newRow("Esc") << QList<int>{Qt::Key_Escape} << false;
    }

    // A picker is built through the Seletor; mostrarModal is replaced so the test drives it from
    // inside its own exec. The chosen row's CODIGO must land in outro, and nothing when Esc closes
    // it.
    void pickerByKeyboard()
    {
        QFETCH(QList<int>, teclas);
        QFETCH(bool, escolhe);
        TfTeste w(m_dm);
        TfCadastro::Seletor s;
        s.criar = [&] {
            auto *janela = new TfTeste(m_dm);
            // Sorting by code makes the last row a fixed row whose code the test records.
            janela->SelectInicial = janela->SelectTodos + QStringLiteral("ORDER BY CODIGO");
            return janela;
        };
        // origem names the set the picker reads from and codigos the edits that receive the chosen
        // code.
        s.origem = m_dm.cdsAssunto;
        s.codigos = {w.outro};
        QString ultimo;
        w.mostrarModal = [&](TfCadastro &janela) {
            // A zero-delay timer fires inside exec's event loop, after the picker is shown, so
            // focus and keys act on the modal window.
            QTimer::singleShot(0, &janela, [&] {
                QVERIFY(QTest::qWaitForWindowActive(&janela));
                // Where a registration window opens: its first control, the tab bar.
                janela.pcCadastro->tabBar()->setFocus();
                // The last row is made current and its code recorded, so an accepted choice can be
                // told from an empty edit.
                janela.registros().last();
                ultimo = janela.registros().fieldByName(QStringLiteral("CODIGO")).asString();
                for (const int tecla : teclas) {
                    QWidget *foco = QApplication::focusWidget();
                    QVERIFY(foco);
                    // Masking splits the entry: Qt::ALT | Qt::Key_L gives Key_L with AltModifier.
                    QTest::keyClick(foco, Qt::Key(tecla & ~Qt::KeyboardModifierMask),
                                    Qt::KeyboardModifiers(tecla & Qt::KeyboardModifierMask));
                }
            });
            QTimer::singleShot(5000, &janela, [&] { janela.close(); }); // a picker left open fails below
            janela.exec();
            // A failing QCOMPARE returns only from the lambda, but QTest still records the failure
            // for the test.
            QCOMPARE(janela.result(), int(escolhe ? QDialog::Accepted : QDialog::Rejected));
        };
        QVERIFY(testdb::ativar(w));
        w.outro->setFocus();
        w.escolher(s);
        QVERIFY(m_respostas.vistas.isEmpty());
        // A non-empty code proves the timer ran before the picker closed.
        QVERIFY(!ultimo.isEmpty());
        QCOMPARE(w.outro->text(), escolhe ? ultimo : QString());

        // The same for a caller that reads the choice through TRegistrosDeVolta.
        std::unique_ptr<TfCadastro> picker(s.criar());
        // Built before the picker is shown, and read after the picker is destroyed at the reset,
        // so the choice must outlive the window.
        const TRegistrosDeVolta volta(picker->registros());
        w.mostrarModal(*picker);
        picker.reset();
        QCOMPARE(volta.escolha().has_value(), escolhe);
    }

    // Marks are kept however a dialog closes.
    void dialogKeepsItsMarks_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancelar") << "cancelar";
        QTest::newRow("Esc") << "esc";
    }

    void dialogKeepsItsMarks()
    {
        QFETCH(QString, como);
        // Removing the key first keeps a value left by an earlier data row from passing the check.
        settings().remove(QStringLiteral("Marcado/fMarcas"));
        TfDialogo d(m_dm, QStringLiteral("fMarcas"));
        // The object name becomes the mark's key; the dialog owns the box and deletes it.
        auto *cb = new QCheckBox(QStringLiteral("Detalhado"), &d);
        cb->setObjectName(QStringLiteral("cbDetalhado"));
        d.corpo()->addWidget(cb);
        QVERIFY(testdb::ativar(d));
        cb->setChecked(true);
        // The three closing paths: OK, Cancelar, and Esc with the focus inside the dialog.
        if (como == u"ok") {
            QTest::mouseClick(d.bOK, Qt::LeftButton);
        } else if (como == u"cancelar") {
            QTest::mouseClick(d.bCancelar, Qt::LeftButton);
        } else {
            cb->setFocus();
            QTest::keyClick(cb, Qt::Key_Escape);
        }
        QVERIFY(!d.isVisible());
        QCOMPARE(settings().value(QStringLiteral("Marcado/fMarcas")).toString(), QStringLiteral("cbDetalhado;"));
    }

    // A window's own keys win over the bindings of the edit that has the
    // focus (under X11 a line edit takes Ctrl+E as "end of line").
    void windowKeysWinOverTheEdit()
    {
        // A Ctrl+E shortcut on the window must fire from both the bound and the plain edit, two
        // triggers in all.
        TfTeste w(m_dm);
        int vezes = 0;
        auto *aSeletor = new QAction(&w);
        aSeletor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        w.addAction(aSeletor);
        QObject::connect(aSeletor, &QAction::triggered, &w, [&] { ++vezes; });
        QVERIFY(testdb::ativar(w));
        // The cast gives the initializer list one element type; TDBEdit is used here as a
        // QLineEdit.
        for (QLineEdit *e : {static_cast<QLineEdit *>(w.nome), w.outro}) {
            e->setFocus();
            QTest::keyClick(e, Qt::Key_E, Qt::ControlModifier);
        }
        QCOMPARE(vezes, 2);
        w.close();
    }

    // The chosen filter decides the format, whatever the name says.
    void exportFollowsTheChosenFilter()
    {
        TfTeste w(m_dm);
        w.show();
        RecordSet &rs = w.registros();
        rs.commandText = w.SelectTodos;
        rs.open();
        QTemporaryDir dir;
        QFile::remove(dir.filePath(QStringLiteral("Lista.csv")));
        bool visto = false;
        // The timer fires once the file dialog runs modally from trigger; if no QFileDialog is
        // active, visto stays false and the check after trigger fails.
        QTimer::singleShot(0, &w, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d) {
                return;
            }
            visto = true;
            d->setDirectory(dir.path());
            // The XML filter with a ".csv" name: the expected result is Lista.xml holding XML and
            // no Lista.csv.
            d->selectNameFilter(QStringLiteral("XML (*.xml)"));
            d->selectFile(dir.filePath(QStringLiteral("Lista.csv")));
            QMetaObject::invokeMethod(d, "accept");
        });
        // QAction::trigger does nothing on a disabled action, so it is enabled whatever the set's
        // state.
        w.aExportar->setEnabled(true);
        w.aExportar->trigger();
        QVERIFY(visto);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Lista.csv"))));
        QFile f(dir.filePath(QStringLiteral("Lista.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("<?xml"));
        w.close();
    }

    // "Cancelar" always discards, even a text the field would refuse, on the
    // form and in a cell of the list.
    void cancelDiscardsARefusedText()
    {
        // A letter typed into the CODIGO edit is text the field refuses; Cancelar must drop it
        // without an error box, on the form and then in a grid cell.
        TfTeste w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.registros();
        rs.append();
        w.codigo->setFocus();
        QTest::keyClicks(w.codigo, QStringLiteral("s"));
        QTest::mouseClick(w.bCancelarAlteracoes, Qt::LeftButton);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'|')));
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.changeCount(), 0);
        QVERIFY(w.codigo->text().trimmed().isEmpty());

        w.pcCadastro->setCurrentWidget(w.tsLista);
        QTest::mouseClick(w.bInserir, Qt::LeftButton);
        // Selecting and editing the CODIGO cell opens the grid's editor, which takes the focus
        // away from the grid itself.
        const int coluna = w.dbgLista->colunaDoCampo(QStringLiteral("CODIGO"));
        w.dbgLista->setCurrentIndex(w.modelo->index(w.modelo->currentRow(), coluna));
        w.dbgLista->edit(w.dbgLista->currentIndex());
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != w.dbgLista);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
        // Cancelar on the list must discard both the refused text and the inserted row, leaving
        // the set empty.
        QTest::mouseClick(w.bCancelarEdicao, Qt::LeftButton);
        QVERIFY2(m_respostas.vistas.isEmpty(), qPrintable(m_respostas.vistas.join(u'|')));
        QCOMPARE(rs.state(), DataState::Browse);
        QVERIFY(rs.isEmpty());
        w.close();
    }

    // A new row puts the focus where the user types: never the key the
    // program draws. After "Aplicar" the codes the database gave are shown.
    void newRowFocusAndTheCodesAfterApplying()
    {
        // On the form the new row's focus goes to the first edit the user types in; on the list to
        // the CODIGO cell, with the ID column not editable.
        TfTeste w(m_dm);
        QVERIFY(testdb::ativar(w));
        RecordSet &rs = w.registros();
        QTest::mouseClick(w.bInserir, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w.codigo);
        w.aCancelarExecute();

        w.pcCadastro->setCurrentWidget(w.tsLista);
        QTest::mouseClick(w.bInserir, Qt::LeftButton);
        QCOMPARE(rs.state(), DataState::Insert);
        QCOMPARE(QApplication::focusWidget(), w.dbgLista);
        const Field *f = w.dbgLista->campoDaColuna(w.dbgLista->currentIndex().column());
        QVERIFY(f);
        QCOMPARE(f->name(), QStringLiteral("CODIGO"));
        QVERIFY(!(w.modelo->flags(w.modelo->index(w.modelo->currentRow(), w.dbgLista->colunaDoCampo(QStringLiteral("ID"))))
                  & Qt::ItemIsEditable));
        rs.fieldByName(QStringLiteral("NOME")).setText(QStringLiteral("Recém-chegado"));
        // After applying, the code the database gave must show in the field, the grid cell and the
        // form's edit.
        QVERIFY(w.aAplicarExecute());
        const int codigo =
            m_dm.Conexao().scalar(QStringLiteral("SELECT CODIGO FROM ASSUNTO WHERE NOME = 'Recém-chegado'")).toInt();
        QVERIFY(codigo > 0);
        QCOMPARE(rs.fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo);
        const QModelIndex celula = w.modelo->index(w.modelo->currentRow(),
                                                   w.dbgLista->colunaDoCampo(QStringLiteral("CODIGO")));
        QCOMPARE(w.modelo->data(celula).toString(), QString::number(codigo));
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        QCOMPARE(w.codigo->text(), QString::number(codigo));
        w.close();
    }

    // A window opened as a picker (modally): Enter or a double click on a row
    // of the list chooses that row and closes the window.
    void pickerChoosesARow_data()
    {
        QTest::addColumn<bool>("duploClique");
        QTest::newRow("Enter") << false;
        QTest::newRow("duplo clique") << true;
    }

    // exec makes the window modal; a timer inside its loop picks the last row by Enter or double
    // click, which must accept the dialog on that row in Browse.
    void pickerChoosesARow()
    {
        QFETCH(bool, duploClique);
        // The extra row gets the highest code, so it is last in code order; it is deleted at the
        // end so later tests see the original rows.
        m_dm.Conexao().execute(QStringLiteral("INSERT INTO ASSUNTO (NOME) VALUES ('Escolhido')"));
        TfTeste w(m_dm);
        RecordSet &rs = w.registros();
        rs.commandText = w.SelectTodos + QStringLiteral("ORDER BY CODIGO");
        rs.open();
        QVERIFY(rs.recordCount() >= 2);
        const int linha = rs.recordCount() - 1;
        QTimer::singleShot(0, &w, [&] {
            w.pcCadastro->setCurrentWidget(w.tsLista);
            const QModelIndex celula = w.modelo->index(linha, w.dbgLista->colunaDoCampo(QStringLiteral("NOME")));
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.dbgLista->setFocus();
            w.dbgLista->setCurrentIndex(celula);
            // Scrolling first keeps the cell's visual rectangle inside the viewport, where the
            // double click lands.
            w.dbgLista->scrollTo(celula);
            if (duploClique) {
                QTest::mouseDClick(w.dbgLista->viewport(), Qt::LeftButton, {}, w.dbgLista->visualRect(celula).center());
            } else {
                QTest::keyClick(w.dbgLista, Qt::Key_Return);
            }
        });
        QTimer::singleShot(5000, &w, [&] { w.reject(); }); // a picker left open fails below
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        // recNo counts from zero, matching linha as the last row's index.
        QCOMPARE(rs.recNo(), linha);
        QCOMPARE(rs.state(), DataState::Browse);
        QCOMPARE(rs.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Escolhido"));
        m_dm.Conexao().execute(QStringLiteral("DELETE FROM ASSUNTO WHERE NOME = 'Escolhido'"));
    }

    // A form taller than the window's design size opens whole when the
    // screen has room: its last field shows without scrolling.
    void theWindowGrowsToShowItsForm()
    {
        TfTeste w(m_dm);
        QLineEdit *ultimo = nullptr;
        // Fourteen extra edits make the form taller than the window's design size, so the window
        // must grow for the last one to show.
        for (int i = 0; i < 14; ++i) {
            ultimo = new QLineEdit(w.tsFormulario);
            w.tsFormulario->layout()->addWidget(ultimo);
        }
        QVERIFY(testdb::ativar(w));
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsFormulario);
        QVERIFY2(!ultimo->visibleRegion().isEmpty(), qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        // Growing stops at the screen's free area: the frame never exceeds its height.
        QVERIFY(w.frameGeometry().height() <= w.screen()->availableGeometry().height());
    }

    void digitsOnlyFilter()
    {
        QLineEdit e;
        // "1a2-3 " leaves "123": the letter, the dash and the space are refused.
        TfBase::somenteDigitos(&e);
        QTest::keyClicks(&e, QStringLiteral("1a2-3 "));
        QCOMPARE(e.text(), QStringLiteral("123"));
    }
};

// The program's application object, with its safety net under every handler.
int main(int argc, char *argv[])
{
    Aplicacao app(argc, argv);
    // A fixed 96 DPI keeps sizes and pixel checks the same whatever the screen's scaling.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstCadastro tc;
    // Records the source folder so QTest can find test data beside this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_cadastro.moc"
