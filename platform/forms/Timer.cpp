#include "platform/forms/Timer.h"

#include "platform/core/Exceptions.h"
#include "platform/drawing/InputMethodOrder.h"
#include "platform/forms/HandlerDispatch.h"
#include "platform/forms/ShownWindows.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>

namespace {

// The handlers run by all timers so far: one that runs while input is being handled (in a dialog
// the input opened) lets more input come in meanwhile.
unsigned handlersRun = 0;

// Handles everything that reached the program so far except timers. Qt's event loop cannot be
// trusted with that order: on glib it dispatches its timers in each pass before the window
// system's events (the X connection's queue, filled by its reader thread), so an overdue tick
// would run before a click made while the tick before it blocked. The wake-up makes this pass look
// at the window system's queue even when the reader thread's own wake-up was consumed already.
void handleWaitingEvents()
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

} // namespace

TTimer::TTimer(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
    m_timer.setParent(this); // a child, so that tools and tests find it
    // The coarse default fires up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::fired);
    ShownWindows::instance(); // watching from before the windows are shown
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    update();
}

void TTimer::SetOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    update();
}

void TTimer::update()
{
    ++m_generation; // a tick that fell due before is not run
    m_dueSince.reset();
    if (m_dueTickTimer != 0) {
        killTimer(m_dueTickTimer);
        m_dueTickTimer = 0;
    }
    m_timer.stop();
    if (!m_enabled || m_interval == 0 || !m_onTimer)
        return;
    m_timer.start(static_cast<int>(m_interval));
    if (!m_timer.isActive())
        throw EOutOfResources("タイマーを取得できません");
    m_nextFiring = partners::Clock::now() + std::chrono::milliseconds(m_interval);
}

std::optional<partners::Clock::time_point> TTimer::tickDueAt() const
{
    if (!m_timer.isActive() || m_inHandler)
        return std::nullopt;
    if (m_dueSince)
        return m_dueSince;
    // A firing overdue while the thread was busy with this timer's own tick falls due when it ends.
    return std::max(m_nextFiring, m_lastTickEnded);
}

void TTimer::fired()
{
    const partners::Clock::time_point now = partners::Clock::now();
    // Qt's precise timers keep to their period unless they fell a whole one behind.
    m_nextFiring += std::chrono::milliseconds(m_interval);
    if (m_nextFiring <= now)
        m_nextFiring = now + std::chrono::milliseconds(m_interval);
    if (!m_dueSince)
        m_dueSince = now;
    tickDue();
}

// The tick runs from a timer of its own, once the periodic timer's firing has returned: Qt never
// fires a timer inside its own firing, and a dialog opened by the input handled before the tick
// must go on ticking.
void TTimer::tickDue()
{
    if (!m_dueSince)
        return; // run already, by a wait it would otherwise have waited for, or stopped
    if (m_dueTickTimer == 0)
        m_dueTickTimer = startTimer(0, Qt::PreciseTimer);
}

void TTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_dueTickTimer) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_dueTickTimer);
    m_dueTickTimer = 0;
    // The tick due is the one waiting for its windows, unless a dialog that input opened
    // meanwhile runs its own loop: ticks go on in it.
    if (ShownWindows::instance().runningTimers() && !QApplication::activeModalWidget())
        return;
    if (waitingForInputMethod()) {
        // Input is still being handled: the tick runs after it.
        afterInputMethod(this, [this] { tickDue(); });
        return;
    }
    runTick();
}

void TTimer::runTick()
{
    if (m_inHandler) {
        m_dueSince.reset(); // a tick never runs inside its own timer's handler
        return;
    }
    const unsigned generation = m_generation;
    const QPointer<TTimer> alive(this);
    unsigned seen = 0;
    do {
        seen = handlersRun;
        handleWaitingEvents();
        ShownWindows::instance().waitUntilOnScreen(); // then the repainting the input caused
    } while (alive && generation == m_generation && seen != handlersRun);
    // The input stopped or changed this timer, or its ticks went on in a dialog the input opened.
    if (!alive || generation != m_generation)
        return;
    runHandler();
}

bool TTimer::runDueTick()
{
    if (!m_dueSince || m_inHandler)
        return false;
    if (m_dueTickTimer != 0) {
        killTimer(m_dueTickTimer);
        m_dueTickTimer = 0;
    }
    runHandler();
    return true;
}

void TTimer::runHandler()
{
    m_dueSince.reset();
    // Late (the thread was busy, or a partner held it within its allowance): the next tick comes a
    // whole interval after this one, never right behind it. The fast tick, which blocks longer than
    // its interval, still gets its catch-up tick as it returns.
    const partners::Clock::time_point now = partners::Clock::now();
    const std::chrono::milliseconds interval(m_interval);
    if (m_nextFiring - now < interval - partners::tickAllowance) {
        m_timer.start(static_cast<int>(m_interval));
        m_nextFiring = now + interval;
    }
    ++m_generation;
    ++handlersRun;
    const QPointer<TTimer> alive(this);
    m_inHandler = true;
    const std::function<void()> handler = m_onTimer; // it may set another one
    dispatchHandler(handler);
    if (alive) {
        m_inHandler = false;
        m_lastTickEnded = partners::Clock::now();
    }
}
