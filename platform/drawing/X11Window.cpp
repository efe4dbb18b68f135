#include "platform/drawing/X11Window.h"

#include "platform/drawing/PartnerWaits.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {

namespace {

xcb_connection_t *connection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, std::string_view name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

PropertyReply property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 1024);
    return {xcb_get_property_reply(c, cookie, nullptr), &std::free};
}

xcb_window_t idOf(const QWindow &window)
{
    return static_cast<xcb_window_t>(window.winId());
}

std::vector<xcb_atom_t> states(xcb_connection_t *c, xcb_window_t window)
{
    std::vector<xcb_atom_t> held;
    if (const PropertyReply reply = property(c, window, atom(c, "_NET_WM_STATE"));
        reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *first = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        held.assign(first, first + xcb_get_property_value_length(reply.get()) / 4);
    }
    return held;
}

void setText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, const QByteArray &utf8)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, atom(c, "UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.constData());
}

// Reports a change of _NET_FRAME_EXTENTS on a window of the program to its widget, once Qt has
// taken note of the change itself (Qt reads the frame afresh after it).
class FrameWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    FrameWatcher(QObject *application, xcb_atom_t frameExtents, QEvent::Type frameChanged)
        : QObject(application)
        , m_frameExtents(frameExtents)
        , m_frameChanged(frameChanged)
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->atom != m_frameExtents)
            return false;
        if (QWidget *widget = QWidget::find(change->window))
            QCoreApplication::postEvent(widget, new QEvent(m_frameChanged));
        return false;
    }

private:
    xcb_atom_t m_frameExtents;
    QEvent::Type m_frameChanged;
};

class TurnWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit TurnWatcher(QEvent::Type turned)
        : m_turned(turned)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TurnWatcher() override
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }
    TurnWatcher(const TurnWatcher &) = delete;
    TurnWatcher &operator=(const TurnWatcher &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t window = XCB_NONE;
        switch (event->response_type & ~0x80) {
        case XCB_BUTTON_PRESS:
            window = static_cast<const xcb_button_press_event_t *>(message)->event;
            break;
        case XCB_FOCUS_IN:
            window = static_cast<const xcb_focus_in_event_t *>(message)->event;
            break;
        default:
            return false;
        }
        if (QWidget *widget = QWidget::find(window))
            QCoreApplication::postEvent(widget->window(), new QEvent(m_turned));
        return false;
    }

private:
    QEvent::Type m_turned;
};

} // namespace

bool available()
{
    return connection() != nullptr;
}

namespace {

// Whether the window manager manages the window now: it keeps WM_STATE on each window it
// manages, and removes it (or sets it to Withdrawn, 0) when it lets go.
bool isManaged(xcb_connection_t *c, const QWindow &window, xcb_atom_t wmState)
{
    const PropertyReply state = property(c, idOf(window), wmState);
    return state && state->type != XCB_ATOM_NONE && xcb_get_property_value_length(state.get()) >= 4
        && *static_cast<const std::uint32_t *>(xcb_get_property_value(state.get())) != 0;
}

// Tells the waits that the window manager answers whenever it writes WM_STATE on a window of the
// program (Qt asks the server for every property change of its windows).
class WindowManagerWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    WindowManagerWatcher(QObject *application, xcb_atom_t wmState)
        : QObject(application)
        , m_wmState(wmState)
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type == "xcb_generic_event_t"
            && (static_cast<const xcb_generic_event_t *>(message)->response_type & ~0x80)
                == XCB_PROPERTY_NOTIFY
            && static_cast<const xcb_property_notify_event_t *>(message)->atom == m_wmState)
            partners::signOfLife(partners::Partner::WindowManager);
        return false;
    }

private:
    xcb_atom_t m_wmState;
};

// Waits until the window manager does or does not manage the window: a tenth of a second at
// most, past a due tick's allowance too (shown and hidden in quick turns, the window would stay
// hidden), and not while the window manager is not answering.
void awaitManaged(xcb_connection_t *c, const QWindow &window, bool managed)
{
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    static QPointer<WindowManagerWatcher> watcher; // one for each run of Qt, gone with it
    if (!watcher) {
        watcher = new WindowManagerWatcher(QCoreApplication::instance(), wmState);
        QCoreApplication::instance()->installNativeEventFilter(watcher);
    }
    partners::waitFor(
        partners::Partner::WindowManager, std::chrono::milliseconds(100),
        [&] { return isManaged(c, window, wmState) == managed; },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
        partners::DueTicks::HoldWithinBound);
}

// Lets go of the window only once the window manager has, after it was unmapped: a window mapped
// again before that may be managed afresh with the old management's leftovers (the window
// manager erases the window's states when it lets go).
void awaitWithdrawal(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (c && window.handle())
        awaitManaged(c, window, false);
}

// Whether a window manager runs on the screen (it names its check window on the root window).
bool windowManagerRuns(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const PropertyReply check = property(c, screen->root, atom(c, "_NET_SUPPORTING_WM_CHECK"));
    return check && check->type == XCB_ATOM_WINDOW
        && xcb_get_property_value_length(check.get()) == 4;
}

// Lets go of the window only once the window manager has taken on its last mapping: a window
// unmapped before that can be left unmapped for good, when the window manager takes the request
// of the next mapping before it hears of this unmapping, and then lets go of the window that it
// had just mapped (ファスト and スロー clicked again and again hide and show the display window).
void awaitManagement(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (c && window.handle() && windowManagerRuns(c))
        awaitManaged(c, window, true);
}

} // namespace

void prepareUnmap(QWindow &window)
{
    awaitManagement(window);
    rememberUserStates(window);
}

// Names of the window's dynamic properties that hold what rememberUserStates read.
constexpr const char *keptStatesProperty = "mirufezaKeptStates";
constexpr const char *keptDesktopProperty = "mirufezaKeptDesktop";

void rememberUserStates(QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle())
        return;
    const std::vector<xcb_atom_t> held = states(c, idOf(window));
    QVariantList kept;
    for (const char *name :
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY"}) {
        if (std::find(held.begin(), held.end(), atom(c, name)) != held.end())
            kept.append(QVariant::fromValue(quint32(atom(c, name))));
    }
    window.setProperty(keptStatesProperty, kept);
    const PropertyReply desktop = property(c, idOf(window), atom(c, "_NET_WM_DESKTOP"));
    const bool onADesktop = desktop && desktop->type == XCB_ATOM_CARDINAL && desktop->format == 32
        && xcb_get_property_value_length(desktop.get()) == 4;
    const auto *number = onADesktop
        ? static_cast<const std::uint32_t *>(xcb_get_property_value(desktop.get()))
        : nullptr;
    window.setProperty(keptDesktopProperty,
                       number ? QVariant::fromValue(quint32(*number)) : QVariant());
}

namespace {

void writeStatesBeforeMap(const QWindow &window, bool skipTaskbar)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle())
        return;
    // Added to what the window's states hold already: Qt adds its own the same way as it maps.
    std::vector<xcb_atom_t> wanted;
    for (const QVariant &kept : window.property(keptStatesProperty).toList())
        wanted.push_back(kept.value<quint32>());
    if (skipTaskbar) {
        wanted.push_back(atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
        wanted.push_back(atom(c, "_NET_WM_STATE_SKIP_PAGER"));
    }
    std::vector<xcb_atom_t> held = states(c, idOf(window));
    for (const xcb_atom_t state : wanted) {
        if (std::find(held.begin(), held.end(), state) == held.end())
            held.push_back(state);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, idOf(window), atom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(held.size()), held.data());
    if (const QVariant desktop = window.property(keptDesktopProperty); desktop.isValid()) {
        const std::uint32_t number = desktop.value<quint32>();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, idOf(window), atom(c, "_NET_WM_DESKTOP"),
                            XCB_ATOM_CARDINAL, 32, 1, &number);
    }
    xcb_flush(c);
}

} // namespace

void prepareMap(const QWindow &window, bool skipTaskbar, bool titledWithoutButtons)
{
    awaitWithdrawal(window);
    writeStatesBeforeMap(window, skipTaskbar);
    if (titledWithoutButtons)
        setTitledFrameWithoutButtons(window);
}

namespace {

// The window's map state as the X server has it now (XCB_MAP_STATE_*); nothing if it cannot tell.
std::optional<std::uint8_t> mapState(xcb_connection_t *c, const QWindow &window)
{
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, idOf(window)), nullptr),
        &std::free);
    if (!attributes)
        return std::nullopt;
    return attributes->map_state;
}

} // namespace

std::optional<bool> isOnScreen(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle() || !windowManagerRuns(c))
        return std::nullopt;
    const std::optional<std::uint8_t> state = mapState(c, window);
    if (!state)
        return std::nullopt;
    return *state == XCB_MAP_STATE_VIEWABLE;
}

void mapIfWithdrawn(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle() || !windowManagerRuns(c))
        return;
    if (mapState(c, window) != XCB_MAP_STATE_UNMAPPED || isManaged(c, window, atom(c, "WM_STATE")))
        return;
    xcb_map_window(c, idOf(window));
    xcb_flush(c);
}

void iconify(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle())
        return;
    constexpr std::uint32_t iconicState = 3;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = idOf(window);
    message.type = atom(c, "WM_CHANGE_STATE");
    message.data.data32[0] = iconicState;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

void setTitledFrameWithoutButtons(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle())
        return;
    // The Motif hints, five 32-bit fields: flags (which of the next fields are given), functions,
    // decorations, input mode, status. Qt writes no decorations at all for a title without
    // buttons, and window managers then draw their default frame, buttons included.
    constexpr std::uint32_t functionsGiven = 0x1;
    constexpr std::uint32_t decorationsGiven = 0x2;
    constexpr std::uint32_t functionResize = 0x2;
    constexpr std::uint32_t functionMove = 0x4;
    constexpr std::uint32_t decorationBorder = 0x2;
    constexpr std::uint32_t decorationResizeHandles = 0x4;
    constexpr std::uint32_t decorationTitle = 0x8;
    const std::array<std::uint32_t, 5> hints {
        functionsGiven | decorationsGiven, functionResize | functionMove,
        decorationBorder | decorationResizeHandles | decorationTitle, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, idOf(window), motif, motif, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(c);
}

void setIconName(const QWindow &window, const QString &name)
{
    xcb_connection_t *c = connection();
    if (!c || !window.handle())
        return;
    const QByteArray utf8 = name.toUtf8();
    setText(c, idOf(window), XCB_ATOM_WM_ICON_NAME, utf8);
    setText(c, idOf(window), atom(c, "_NET_WM_ICON_NAME"), utf8);
    xcb_flush(c);
}

void watchFrames(QEvent::Type frameChanged)
{
    static QPointer<FrameWatcher> watcher; // one for each run of Qt, gone with it
    xcb_connection_t *c = connection();
    if (!c || watcher)
        return;
    watcher = new FrameWatcher(QCoreApplication::instance(), atom(c, "_NET_FRAME_EXTENTS"),
                               frameChanged);
    QCoreApplication::instance()->installNativeEventFilter(watcher);
}

std::unique_ptr<QObject> watchTurnsToWindows(QEvent::Type turned)
{
    if (!connection())
        return nullptr;
    return std::make_unique<TurnWatcher>(turned);
}

} // namespace x11
