#include "app/Login.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndLimits()
    {
        TfLogin w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(w.property("helpContext").toInt(), 2);
        QStringList captions;
        for (QLabel *l : w.findChildren<QLabel *>()) {
            captions << l->text();
        }
        QCOMPARE(captions, (QStringList{"Ser&vidor", "&Banco Dados", "&Usuário", "&Senha"}));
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
        for (QLineEdit *e : {w.eBancoDados, w.eUsuario, w.eSenha}) {
            const QString kept = e->text();
            e->clear();
            QVERIFY2(!w.bOK->isEnabled(), qPrintable(e->objectName()));
            QTest::keyClicks(e, QStringLiteral("x"));
            QVERIFY(w.bOK->isEnabled());
            e->setText(kept);
        }
        // No server: the database file on this computer.
        w.eServidor->clear();
        QVERIFY(w.bOK->isEnabled());
        w.preencher({});
        QVERIFY(!w.bOK->isEnabled());
    }

    void keyboardMovesBetweenEdits()
    {
        TfLogin w;
        w.preencher({"127.0.0.1", "VELTO", "SYSDBA", "x"});
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.eUsuario);
        QTest::keyClick(w.eUsuario, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.eSenha);
        QVERIFY(w.isVisible()); // Enter moved on; it did not press OK
        QTest::keyClick(w.eSenha, Qt::Key_Up);
        QTest::keyClick(w.eUsuario, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.eBancoDados);
        QTest::keyClick(w.eBancoDados, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.eUsuario);
        // Enter in the password logs in.
        QTest::keyClick(w.eUsuario, Qt::Key_Down);
        QTest::keyClick(w.eSenha, Qt::Key_Return);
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

        TfLogin c;
        QTest::mouseClick(c.bCancelar, Qt::LeftButton);
        QCOMPARE(c.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
