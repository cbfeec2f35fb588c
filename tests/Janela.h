#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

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

// Acts on every top-level window shown while it lives (modal dialogs
// included: it polls from their own event loop).
class Vigia
{
public:
    explicit Vigia(std::function<void(QWidget &)> agir) : m_agir(std::move(agir))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !m_vistas.contains(w) && m_agir) {
                    m_vistas << w;
                    m_agir(*w);
                }
            }
            m_vistas.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        });
        m_timer.start(50);
    }

private:
    std::function<void(QWidget &)> m_agir;
    QList<QPointer<QWidget>> m_vistas;
    QTimer m_timer;
};

} // namespace testdb
