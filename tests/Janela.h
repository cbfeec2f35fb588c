#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Shows a window and makes it the active one, as a user's click would: on a
// real X11 display the window manager decides, so the test waits for it.
namespace testdb {

inline bool ativar(QWidget &janela)
{
    janela.show();
    janela.raise();
    janela.activateWindow();
    QApplication::setActiveWindow(&janela);
    return QTest::qWaitForWindowActive(&janela);
}

} // namespace testdb
