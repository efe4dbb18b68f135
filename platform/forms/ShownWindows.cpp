#include "platform/forms/ShownWindows.h"

#include "platform/core/SystemClock.h"
#include "platform/drawing/PartnerWaits.h"
#include "platform/drawing/WaylandFrames.h"
#include "platform/drawing/X11Window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds longestWait {1000};
// A compositor that gives a window the keyboard does so as it maps the window's first picture: a
// few refreshes at most. One that keeps the focus elsewhere is not waited for longer.
constexpr std::chrono::milliseconds longestFocusWait {250};
// How long timers run after a window's first focus, for an input method to set up its side.
constexpr std::chrono::milliseconds inputMethodSetUp {150};

// An input method of the kind that works over the bus is in use: Qt loads the one named there.
bool inputMethodModuleNamed()
{
    const QByteArray module = qgetenv("QT_IM_MODULE");
    return !module.isEmpty() && module != "compose";
}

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
            m_shown.push_back({window, false, freshExpose, false});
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

void ShownWindows::focusAsked(QWidget *window)
{
    for (Shown &s : m_shown) {
        if (s.window == window)
            s.focusAsked = true;
    }
}

bool ShownWindows::waitingForFocus() const
{
    const QWindow *focused = QGuiApplication::focusWindow();
    return std::any_of(m_shown.begin(), m_shown.end(), [focused](const Shown &s) {
        return s.focusAsked && s.window && s.window->isVisible() && !s.window->isMinimized()
            && s.window->windowHandle() && s.window->windowHandle()->isExposed()
            && s.window->windowHandle() != focused;
    });
}

void ShownWindows::settleInputMethod()
{
    QWindow *focused = QGuiApplication::focusWindow();
    std::erase_if(m_focusedBefore, [](const QPointer<QWindow> &w) { return w.isNull(); });
    if (!focused || !inputMethodModuleNamed()
        || std::find(m_focusedBefore.begin(), m_focusedBefore.end(), focused)
            != m_focusedBefore.end())
        return;
    m_focusedBefore.emplace_back(focused);
    const bool shownNow = std::any_of(m_shown.begin(), m_shown.end(), [focused](const Shown &s) {
        return s.focusAsked && s.window && s.window->windowHandle() == focused;
    });
    if (!shownNow)
        return;
    m_runningTimers = true;
    QElapsedTimer settled;
    settled.start();
    // Not an answer awaited but time given: bounded beyond it, so that it never counts as silence.
    partners::waitFor(
        partners::Partner::InputMethod, 2 * inputMethodSetUp,
        [&settled] { return settled.elapsed() >= inputMethodSetUp.count(); },
        [] {
            Sleep(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        },
        partners::DueTicks::HoldWithinBound);
    m_runningTimers = false;
}

void ShownWindows::waitUntilOnScreen()
{
    if (m_shown.empty())
        return;
    // A window shown and hidden in quick turns may have lost its last map to the window manager.
    for (const Shown &s : m_shown) {
        if (s.window && s.window->isVisible() && !s.window->isMinimized()
            && s.window->windowHandle())
            x11::mapIfWithdrawn(*s.window->windowHandle());
    }
    const auto handleEvents = [] {
        Sleep(1);
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp(); // the window system's queue is looked at in this pass too
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    };
    partners::waitFor(
        partners::Partner::Compositor, longestWait, [this] { return !waiting(); }, handleEvents);
    // The repaints that the exposes asked for, and then out to the display server: on Wayland
    // Qt would send the window's first buffer only when its loop next runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    wayland::flushConnection();
    if (wayland::onWayland()) {
        partners::waitFor(
            partners::Partner::Compositor, longestFocusWait, [this] { return !waitingForFocus(); },
            [&handleEvents] {
                handleEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                wayland::flushConnection();
            },
            partners::DueTicks::HoldWithinBound);
        settleInputMethod();
    }
    m_shown.clear();
}
