/*
 * Qt Test cases for the login dialog TfLogin and the start-up that uses it. The first tests build
 * a bare dialog and check its captions, field limits, when OK is enabled, how Enter and the arrow
 * keys move focus, and what OK and Cancel return. senhaErradaVoltaAoLogin runs the whole Entrar
 * loop against a fresh test database: a testdb::Vigia callback answers each login window that
 * appears and records what it showed. The last test checks CanalDoBanco, where a process listening
 * on a database file's path is asked by a second start to bring its window forward. Each slot
 * builds its own widgets, so no state carries over between tests.
 */
#include "Janela.h"
#include "TestDb.h"

#include "app/Aplicacao.h"
#include "app/Login.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndLimits()
    {
        TfLogin w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Login"));
        // The help topic travels as a dynamic property, so it is read with property() and not
        // through a getter.
        QCOMPARE(w.property("helpContext").toInt(), 2);
        QStringList captions;
        // findChildren returns the labels in creation order, and the list is compared in that
        // order, so reordering the labels in the dialog breaks this check; the ampersands are the
        // mnemonic markers.
        for (QLabel *l : w.findChildren<QLabel *>()) {
            captions << l->text();
        }
        QCOMPARE(captions, (QStringList{"Ser&vidor", "&Banco Dados", "&Usuário", "&Senha"}));
        // These limits are pinned exactly, so changing a field's maximum length in the dialog must
        // be matched here.
        QCOMPARE(w.eServidor->maxLength(), 31);
        QCOMPARE(w.eBancoDados->maxLength(), 70);
        QCOMPARE(w.eUsuario->maxLength(), 31);
        QCOMPARE(w.eSenha->maxLength(), 32);
        QCOMPARE(w.eSenha->echoMode(), QLineEdit::Password);
        QVERIFY(w.eServidor->toolTip().startsWith(QStringLiteral("IP ou nome do servidor.")));
        QVERIFY(w.eBancoDados->toolTip().startsWith(QStringLiteral("Apelido ou pasta e nome do banco de dados")));
        QCOMPARE(w.bOK->text(), QStringLiteral("OK"));
        QCOMPARE(w.bCancelar->text(), QStringLiteral("Cancelar"));
        QVERIFY(w.bOK->isDefault());
    }

    void okOnlyWhileDatabaseUserAndPasswordAreFilled()
    {
        TfLogin w;
        w.preencher({"127.0.0.1", "VELTO", "SYSDBA", "segredo"});
        QVERIFY(w.bOK->isEnabled());
        // For each required field in turn: emptying it must turn OK off, one typed key must turn
        // it back on, and the old text is restored so the next field starts from a fully filled
        // form.
        for (QLineEdit *e : {w.eBancoDados, w.eUsuario, w.eSenha}) {
            const QString kept = e->text();
            e->clear();
            // The field's objectName is the failure message, so a failure names the field that did
            // not disable OK.
            QVERIFY2(!w.bOK->isEnabled(), qPrintable(e->objectName()));
            QTest::keyClicks(e, QStringLiteral("x"));
            QVERIFY(w.bOK->isEnabled());
            e->setText(kept);
        }
        // No server: the database file on this computer.
        w.eServidor->clear();
        QVERIFY(w.bOK->isEnabled());
        // An empty set of values leaves the required fields blank, so OK goes off.
        w.preencher({});
        QVERIFY(!w.bOK->isEnabled());
    }

    void keyboardMovesBetweenEdits()
    {
        TfLogin w;
        w.preencher({"127.0.0.1", "VELTO", "SYSDBA", "x"});
        // The window must be shown and active before focusWidget() means anything; without
        // qWaitForWindowActive the focus checks can run before the window manager has activated
        // it.
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // When the form is prefilled, the initial focus lands on the user field.
        QCOMPARE(QApplication::focusWidget(), w.eUsuario);
        // bOK is the default button, yet Enter in a field other than the password only moves focus
        // to the next field.
        QTest::keyClick(w.eUsuario, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.eSenha);
        QVERIFY(w.isVisible()); // Enter moved on; it did not press OK
        // Up moves back one field per press: password to user, then user to database.
        QTest::keyClick(w.eSenha, Qt::Key_Up);
        QTest::keyClick(w.eUsuario, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.eBancoDados);
        QTest::keyClick(w.eBancoDados, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.eUsuario);
        // Enter in the password logs in.
        QTest::keyClick(w.eUsuario, Qt::Key_Down);
        QTest::keyClick(w.eSenha, Qt::Key_Return);
        // Only Enter in the password field accepts the dialog.
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void okAndCancel()
    {
        TfLogin w;
        w.preencher({"srv", "VELTO", "maria", "x"});
        QTest::mouseClick(w.bOK, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const LoginValores v = w.valores();
        QCOMPARE(v.servidor + v.bancoDados + v.usuario + v.senha, QStringLiteral("srvVELTOmariax"));

        // A fresh, empty dialog still accepts Cancel even though OK is disabled.
        TfLogin c;
        QTest::mouseClick(c.bCancelar, Qt::LeftButton);
        QCOMPARE(c.result(), int(QDialog::Rejected));
    }

    // A wrong password (typed with the keys) is told, and the window comes
    // back with the server, database and user kept, the password cleared
    // and in focus, as often as the user tries; the right one starts.
    // Esc after a refusal still ends the start-up.
    void senhaErradaVoltaAoLogin()
    {
        const db::ConnectionParams banco = testdb::createDatabase(QStringLiteral("tst_login"));
        // Ctrl+A selects the whole field so the typed text replaces any prefilled value; the focus
        // check first makes sure the keyboard path really reached this field.
        const auto digitar = [](QWidget *campo, const QString &texto) {
            QCOMPARE(QApplication::focusWidget(), campo);
            QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(campo, texto);
        };
        // What each showing proposed: server|database|user|password|focus.
        QStringList vistos;
        // Each snapshot is the four field texts plus the focused widget's object name, joined with
        // '|', taken after the window has been activated.
        const auto ver = [&](TfLogin &w) {
            QVERIFY(testdb::ativar(w));
            QWidget *foco = QApplication::focusWidget();
            vistos << QStringList{w.eServidor->text(), w.eBancoDados->text(), w.eUsuario->text(), w.eSenha->text(),
                                  foco ? foco->objectName() : QString()}
                          .join(u'|');
        };
        // The text is typed into whatever has focus, so this relies on the returning dialog having
        // put focus on the password field.
        const auto senha = [&](TfLogin &w, const QString &texto) {
            QTest::keyClicks(QApplication::focusWidget(), texto);
            QTest::keyClick(w.eSenha, Qt::Key_Return);
        };
        {
            TdmA dm;
            testdb::Respostas prompt;
            LoginDialogo login;
            // The callback gets each window that is shown; anything that is not a TfLogin returns
            // early. The snapshot count decides the step: the first showing fills every field
            // through the keyboard and gives a wrong password, the second gives another wrong one,
            // and the third gives the right one.
            testdb::Vigia vigia([&](QWidget &janela) {
                auto *w = qobject_cast<TfLogin *>(&janela);
                if (!w) {
                    return;
                }
                ver(*w);
                if (vistos.size() == 1) {
                    // From the initial focus on the user field, two Up presses reach the server
                    // field.
                    QTest::keyClick(w->eUsuario, Qt::Key_Up);
                    QTest::keyClick(w->eBancoDados, Qt::Key_Up);
                    digitar(w->eServidor, testdb::server());
                    QTest::keyClick(w->eServidor, Qt::Key_Down);
                    digitar(w->eBancoDados, banco.database);
                    QTest::keyClick(w->eBancoDados, Qt::Key_Down);
                    digitar(w->eUsuario, QStringLiteral("sysdba"));
                    QTest::keyClick(w->eUsuario, Qt::Key_Down);
                    digitar(w->eSenha, QStringLiteral("errada"));
                    QTest::keyClick(w->eSenha, Qt::Key_Return);
                } else if (vistos.size() == 2) {
                    senha(*w, QStringLiteral("outra-errada"));
                } else {
                    senha(*w, testdb::password());
                }
            });
            QVERIFY(Entrar(dm, login, prompt, QString()));
            // The expected state after a refusal is server, database and user kept, an empty
            // password and focus on eSenha.
            const QString devolta = QStringList{testdb::server(), banco.database, QStringLiteral("sysdba"), QString(),
                                                QStringLiteral("eSenha")}
                                        .join(u'|');
            // The first showing is skipped because it only holds whatever values the dialog
            // proposed at start.
            QCOMPARE(vistos.mid(1), (QStringList{devolta, devolta}));
            QCOMPARE(prompt.vistas, QStringList(2, QStringLiteral("Erro|Usuário ou senha incorreta.")));
            QVERIFY(dm.Conexao().isOpen());
            // The user was typed in lower case, and the session holds it in upper case.
            QCOMPARE(dm.sessao.Usuario, QStringLiteral("SYSDBA"));
        }
        {
            // Second run: the fields are set directly, one wrong password is given, and Escape on
            // the returning dialog makes Entrar fail with the connection left closed and exactly
            // one error shown.
            vistos.clear();
            TdmA dm;
            testdb::Respostas prompt;
            LoginDialogo login;
            testdb::Vigia vigia([&](QWidget &janela) {
                auto *w = qobject_cast<TfLogin *>(&janela);
                if (!w) {
                    return;
                }
                ver(*w);
                if (vistos.size() == 1) {
                    w->eServidor->setText(testdb::server());
                    w->eBancoDados->setText(banco.database);
                    QTest::keyClick(w->eUsuario, Qt::Key_Down);
                    digitar(w->eSenha, QStringLiteral("errada"));
                    QTest::keyClick(w->eSenha, Qt::Key_Return);
                } else {
                    QTest::keyClick(w->eSenha, Qt::Key_Escape);
                }
            });
            QVERIFY(!Entrar(dm, login, prompt, QString()));
            QCOMPARE(vistos.size(), 2);
            QCOMPARE(prompt.vistas, QStringList{QStringLiteral("Erro|Usuário ou senha incorreta.")});
            QVERIFY(!dm.Conexao().isOpen());
        }
        testdb::dropDatabase(banco);
    }

    // The Velto that has a database file open answers on its channel: a
    // second start on the same file (by any spelling of its path) brings the
    // first one's window forward; no Velto has another file.
    void segundoInicioTrazOPrimeiroParaFrente()
    {
        QTemporaryDir pasta;
        const QString banco = pasta.filePath(QStringLiteral("velto.fdb"));
        // An empty file is enough; the test only needs a path that exists on disk.
        QFile(banco).open(QIODevice::WriteOnly);
        QWidget principal;
        principal.setWindowTitle(QStringLiteral("Velto"));
        principal.show();
        // The main window is minimized and another window is then activated, so the handler has to
        // restore and raise it before the isActiveWindow check can pass.
        principal.showMinimized();
        QWidget outra;
        QVERIFY(testdb::ativar(outra));
        CanalDoBanco canal;
        int pedidos = 0;
        canal.escutar(banco, [&] {
            ++pedidos;
            principal.setWindowState(principal.windowState() & ~Qt::WindowMinimized);
            principal.show();
            principal.raise();
            principal.activateWindow();
        });
        // The "/./" spelling shows that the channel matches a file however its path is written;
        // true means a listener answered.
        QVERIFY(CanalDoBanco::pedirParaMostrar(pasta.path() + QStringLiteral("/./velto.fdb")));
        // The request reaches the listener through the event loop, so QTRY polls until the handler
        // has run.
        QTRY_COMPARE(pedidos, 1);
        QTRY_VERIFY(principal.isActiveWindow());
        QVERIFY(!principal.isMinimized());
        // No process listens for another file, so the request fails and the handler is not called
        // again.
        QVERIFY(!CanalDoBanco::pedirParaMostrar(pasta.filePath(QStringLiteral("outro.fdb"))));
        QCOMPARE(pedidos, 1);
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
