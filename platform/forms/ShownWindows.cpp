#include "platform/forms/ShownWindows.h"

#include "platform/core/SystemClock.h"
#include "platform/drawing/PartnerWaits.h"
#include "platform/drawing/WaylandFrames.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds longestWait {1000};

} // namespace

ShownWindows &ShownWindows::instance()
{
    static QPointer<ShownWindows> watcher;
    if (!watcher)
        watcher = new ShownWindows; // goes with the application object
    return *watcher;
}

ShownWindows::ShownWindows()
    : QObject(QCoreApplication::instance())
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool ShownWindows::eventFilter(QObject *watched, QEvent *event)
{
    // A window shown anew is on screen once an expose came after the show (Qt's exposed state
    // may still be the one from before a hide that the server has not answered yet); one brought
    // back from minimised, once it is exposed, whatever window managers send for it.
    const auto shown = [this](QWidget *window, bool freshExpose) {
        const auto known = std::find_if(m_shown.begin(), m_shown.end(),
                                        [window](const Shown &s) { return s.window == window; });
        if (known != m_shown.end()) {
            known->exposed = false;
            known->freshExpose = known->freshExpose || freshExpose;
        } else {
            m_shown.push_back({window, false, freshExpose});
        }
    };
    switch (event->type()) {
    case QEvent::Show:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
            shown(widget, true);
        break;
    case QEvent::WindowStateChange:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()
            && (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)
            && !widget->isMinimized())
            shown(widget, false);
        break;
    case QEvent::Expose:
        // Windows are exposed again: one that could not be before is worth a wait again.
        partners::signOfLife(partners::Partner::Compositor);
        // Qt has taken the new state in already when its filters see the event; the window
        // paints the exposed part as the event reaches it, right after this.
        for (Shown &s : m_shown) {
            if (s.window && s.window->windowHandle() == watched)
                s.exposed = static_cast<QWindow *>(watched)->isExposed();
        }
        break;
    default:
        break;
    }
    return false;
}

bool ShownWindows::waiting() const
{
    return std::any_of(m_shown.begin(), m_shown.end(), [](const Shown &s) {
        if (!s.window || !s.window->isVisible() || s.window->isMinimized() || s.exposed)
            return false;
        return s.freshExpose || !s.window->windowHandle() || !s.window->windowHandle()->isExposed();
    });
}

void ShownWindows::waitUntilOnScreen()
{
    if (m_shown.empty())
        return;
    partners::waitFor(
        partners::Partner::Compositor, longestWait, [this] { return !waiting(); },
        [] {
            Sleep(1);
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->wakeUp(); // the window system's queue is looked at in this pass too
            QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
        });
    // The repaints that the exposes asked for, and then out to the display server: on Wayland
    // Qt would send the window's first buffer only when its loop next runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    wayland::flushConnection();
    m_shown.clear();
}
