#include "platform/drawing/InputMethodOrder.h"

#include "platform/drawing/PartnerWaits.h"
#include "platform/qtinternals/QtInternals.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtGui/qguiapplication_platform.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

// How long the bus must stay quiet after the last answer: an input method may send its
// composition or the key it hands back just after it answered the key (fcitx5 does).
constexpr qint64 quietMs = 10;
// The longest wait before one event, should the input method not answer at all.
constexpr std::chrono::milliseconds longestWait {300};

// The XInput 2 events of the input Qt takes through that extension (XI2.h).
enum XInputEvent : std::uint16_t {
    xinputKeyPress = 2,
    xinputKeyRelease = 3,
    xinputButtonPress = 4,
    xinputButtonRelease = 5,
    xinputTouchBegin = 18,
    xinputTouchEnd = 20,
};

bool settling = false; // waiting for the input method before the next input event

// How many event loops run in the GUI thread, one inside the other.
int loopLevel()
{
    return QCoreApplication::instance()->thread()->loopLevel();
}

int settlingLoopLevel = 0; // the level of event loops the wait runs in
// What waits until the input is handled: each runs once the wait is over, in the next pass.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterWait;

class InputOrder : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit InputOrder(std::uint8_t xinputOpcode)
        : m_xinputOpcode(xinputOpcode)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (settling || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const std::uint8_t type = event->response_type & ~0x80;
        const bool key = isKey(event, type);
        if (!key && !isOrderedInput(event, type))
            return false;
        QObject *context = asynchronousInputContext();
        if (!context) {
            m_keySent = false;
            return false;
        }
        // A key's release goes on without a wait: the press before it waited, and the next press
        // waits for the answers to both.
        if (isKeyRelease(event, type) && m_keySent) {
            pendingCalls(*context); // watched for their answers
            return false;
        }
        settle(*context);
        // This key goes to the input method now; the next input waits for its answer.
        m_keySent = key;
        return false;
    }

private:
    bool isKeyRelease(const xcb_generic_event_t *event, std::uint8_t type) const
    {
        return type == XCB_KEY_RELEASE || xinputEvent(event, type) == xinputKeyRelease;
    }

    bool isKey(const xcb_generic_event_t *event, std::uint8_t type) const
    {
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
            return true;
        const std::uint16_t xinput = xinputEvent(event, type);
        return xinput == xinputKeyPress || xinput == xinputKeyRelease;
    }

    // Clicks and the window manager's close request: the input whose order with the keys before
    // it matters. Pointer moves and crossings do not wait: a hover may come before the answer to
    // the key typed before it.
    bool isOrderedInput(const xcb_generic_event_t *event, std::uint8_t type) const
    {
        switch (type) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_CLIENT_MESSAGE:
            return true;
        default:
            break;
        }
        switch (xinputEvent(event, type)) {
        case xinputButtonPress:
        case xinputButtonRelease:
        case xinputTouchBegin:
        case xinputTouchEnd:
            return true;
        default:
            return false;
        }
    }

    // The XInput 2 event type of an event of that extension (Qt takes the pointer through it),
    // else 0.
    std::uint16_t xinputEvent(const xcb_generic_event_t *event, std::uint8_t type) const
    {
        if (type != XCB_GE_GENERIC || m_xinputOpcode == 0)
            return 0;
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        return generic->extension == m_xinputOpcode ? generic->event_type : 0;
    }

    // The input method in use if it answers over the bus; Qt's compose context answers at once.
    static QObject *asynchronousInputContext()
    {
        QObject *context = qtinternals::platformInputContext();
        if (!context)
            return nullptr;
        if (std::strcmp(context->metaObject()->className(), "QComposeInputContext") == 0)
            return nullptr;
        return context;
    }

    // The calls to the input method still unanswered. Each is watched: an answer is a sign of life.
    std::vector<QDBusPendingCallWatcher *> pendingCalls(const QObject &context)
    {
        std::vector<QDBusPendingCallWatcher *> pending;
        for (QDBusPendingCallWatcher *call : context.findChildren<QDBusPendingCallWatcher *>()) {
            if (call->isFinished())
                continue;
            pending.push_back(call);
            if (!call->property(watchedProperty).toBool()) {
                call->setProperty(watchedProperty, true);
                connect(call, &QDBusPendingCallWatcher::finished, this, &InputOrder::answered);
            }
        }
        return pending;
    }

    void answered(QDBusPendingCallWatcher *call)
    {
        if (!call->isError())
            partners::signOfLife(partners::Partner::InputMethod);
    }

    // Delivers what the input so far caused and lets the input method answer, handling every
    // event but the input still waiting (Qt keeps that in its order). Timers run: an input
    // method may start its work for a newly focused window from one (fcitx5 creates its input
    // context so); a tick that falls due meanwhile waits (afterInputMethod()) until its allowance
    // is over, and then runs before the input that waits (partners::waitFor).
    void settle(const QObject &context)
    {
        settling = true;
        settlingLoopLevel = loopLevel();
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        m_clock.start();
        m_lastActivity = m_keySent ? 0 : -quietMs;
        QCoreApplication::instance()->installEventFilter(this);
        const auto pass = [&] {
            if (qtinternals::windowSystemEventsQueued() > 0) {
                qtinternals::flushWindowSystemEvents();
                m_lastActivity = m_clock.elapsed();
            }
            if (dispatcher)
                dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        pass();
        partners::waitFor(
            partners::Partner::InputMethod, longestWait,
            [&] {
                return m_clock.elapsed() - m_lastActivity >= quietMs
                    && pendingCalls(context).empty();
            },
            [&] {
                QThread::usleep(500);
                pass();
            },
            partners::DueTicks::RunFirst);
        QCoreApplication::instance()->removeEventFilter(this);
        settling = false;
        for (auto &[owner, action] : std::exchange(afterWait, {}))
            if (owner)
                QTimer::singleShot(0, owner, std::move(action));
    }

    // Every event is the input method or what it caused at work, timers included: an input
    // method may go on from one (fcitx5 starts its context for a new window so).
    bool eventFilter(QObject *, QEvent *) override
    {
        m_lastActivity = m_clock.elapsed();
        return false;
    }

    static constexpr const char *watchedProperty = "mirufezaWatched";

    const std::uint8_t m_xinputOpcode;
    QElapsedTimer m_clock;
    qint64 m_lastActivity = 0;
    bool m_keySent = false; // the last input let through was a key, gone to the input method
};

std::uint8_t xinputOpcode(xcb_connection_t *connection)
{
    static constexpr char name[] = "XInputExtension";
    const xcb_query_extension_cookie_t cookie
        = xcb_query_extension(connection, sizeof name - 1, name);
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present ? reply->major_opcode : 0;
}

} // namespace

bool waitingForInputMethod()
{
    // An event loop the delivered input opened (a modal dialog) runs its ticks as usual.
    return settling && loopLevel() == settlingLoopLevel;
}

void afterInputMethod(QObject *context, std::function<void()> action)
{
    afterWait.emplace_back(context, std::move(action));
}

void keepInputInOrderWithInputMethod()
{
    static bool installed = false;
    if (installed || !qGuiApp)
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    installed = true;
    static InputOrder filter(xinputOpcode(x11->connection()));
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}
