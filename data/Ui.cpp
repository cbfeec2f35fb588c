/*
 * Keeps one hook for opening URLs and one for showing the busy state. With no hook set, openUrl
 * returns false and CursorEspera does nothing.
 */
#include "data/Ui.h"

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

} // namespace

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

bool openUrl(const QUrl &url)
{
    return opener() ? opener()(url) : false;
}

void setBusyHook(BusyHook hook) { busy() = std::move(hook); }

CursorEspera::CursorEspera()
{
    if (busy()) {
        busy()(true);
    }
}

CursorEspera::~CursorEspera()
{
    if (busy()) {
        busy()(false);
    }
}

} // namespace ui
