#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The few things the headless core asks of the user interface: opening a web
// address in the default browser and showing the wait cursor while it blocks.
// The program installs the real ones at start; tests install their own.
namespace ui {

using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl &url);

using BusyHook = std::function<void(bool busy)>;
void setBusyHook(BusyHook hook);

// Shows the wait cursor for its lifetime; the cursor is restored on every
// way out of the scope, failures included.
class CursorEspera
{
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;

private:
    bool m_ativo;
};

} // namespace ui
