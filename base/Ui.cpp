#include "base/Ui.h"

#include <QCoreApplication>
#include <QThread>

namespace ui {
namespace {

UrlOpener &opener()
{
    static UrlOpener o;
    return o;
}

BusyHook &busy()
{
    static BusyHook h;
    return h;
}

// The cursor belongs to the interface's thread; work running on another
// thread (inside a long task's wait) leaves it to the task's window.
bool naInterface()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void setUrlOpener(UrlOpener o)
{
    opener() = std::move(o);
}

bool openUrl(const QUrl &url)
{
    return opener() ? opener()(url) : false;
}

void setBusyHook(BusyHook hook)
{
    busy() = std::move(hook);
}

CursorEspera::CursorEspera() : m_ativo(busy() && naInterface())
{
    if (m_ativo) {
        busy()(true);
    }
}

CursorEspera::~CursorEspera()
{
    if (m_ativo) {
        busy()(false);
    }
}

} // namespace ui
