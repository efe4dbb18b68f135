#include "platform/drawing/WaylandFrames.h"

#include "platform/qtinternals/QtInternals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <wayland-client.h>

namespace wayland {
namespace {

// A window's last frame request, and whether the compositor has answered it.
struct FrameRequest
{
    wl_callback *callback = nullptr;
    bool done = false;
};

void forget(FrameRequest &request)
{
    if (request.callback)
        wl_callback_destroy(request.callback); // a late answer to it is then dropped
    request = {};
}

void frameDone(void *data, wl_callback *callback, std::uint32_t /*time*/)
{
    auto *request = static_cast<FrameRequest *>(data);
    wl_callback_destroy(callback);
    request->callback = nullptr;
    request->done = true;
}

const wl_callback_listener frameListener {frameDone};

// Qt's connection to the compositor, and a queue of our own on it: the answers to our frame
// requests go there, so that we can wait for them without dispatching anything of Qt's.
class Connection
{
public:
    static Connection &get()
    {
        static Connection *const connection = [] {
            // Gone before Qt closes the connection, when the application object goes.
            qAddPostRoutine([] { Connection::get().close(); });
            return new Connection;
        }();
        return *connection;
    }

    // Null when the program is not on Wayland (or has closed the connection).
    wl_display *display()
    {
        if (!m_looked) {
            m_looked = true;
            m_display = qtDisplay();
            if (m_display)
                m_queue = wl_display_create_queue(m_display);
            if (!m_queue)
                m_display = nullptr;
        }
        return m_display;
    }

    wl_event_queue *queue() const { return m_queue; }

    FrameRequest &requestOf(QWindow *window)
    {
        auto [entry, added] = m_requests.try_emplace(window);
        if (added) {
            QObject::connect(window, &QObject::destroyed, [this, window] {
                forget(m_requests[window]);
                m_requests.erase(window);
            });
        }
        return entry->second;
    }

    FrameRequest *findRequest(QWindow *window)
    {
        const auto entry = m_requests.find(window);
        return entry == m_requests.end() ? nullptr : &entry->second;
    }

private:
    void close()
    {
        for (auto &[window, request] : m_requests)
            forget(request);
        if (m_queue)
            wl_event_queue_destroy(m_queue);
        m_queue = nullptr;
        m_display = nullptr;
    }

    bool m_looked = false;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    std::map<const QWindow *, FrameRequest> m_requests; // nodes stay put: listeners point there
};

} // namespace

bool onWayland()
{
    return QGuiApplication::platformName().startsWith("wayland");
}

wl_display *qtDisplay()
{
    return onWayland() ? qtinternals::waylandDisplay() : nullptr;
}

void requestFrameDone(QWindow *window)
{
    Connection &connection = Connection::get();
    wl_display *display = connection.display();
    if (!display || !window)
        return;
    wl_surface *surface = qtinternals::waylandSurface(window);
    if (!surface)
        return;
    FrameRequest &request = connection.requestOf(window);
    forget(request);
    // Asked for before Qt's commit, the request belongs to the commit that carries the drawing.
    auto *onOurQueue = static_cast<wl_surface *>(wl_proxy_create_wrapper(surface));
    if (!onOurQueue)
        return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onOurQueue), connection.queue());
    request.callback = wl_surface_frame(onOurQueue);
    wl_proxy_wrapper_destroy(onOurQueue);
    if (request.callback)
        wl_callback_add_listener(request.callback, &frameListener, &request);
}

void flushConnection()
{
    wl_display *display = Connection::get().display();
    if (!display)
        return;
    // A full socket takes what it can; the rest goes with the next flush.
    wl_display_flush(display);
}

FrameWait waitForFrameDone(QWindow *window, std::uint32_t refreshIntervalMs)
{
    constexpr std::uint32_t patienceInRefreshes = 5;
    Connection &connection = Connection::get();
    wl_display *display = connection.display();
    FrameRequest *request = display ? connection.findRequest(window) : nullptr;
    if (!request || (!request->callback && !request->done))
        return FrameWait::Unknown;
    wl_event_queue *queue = connection.queue();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline
        = Clock::now() + std::chrono::milliseconds(patienceInRefreshes * refreshIntervalMs);
    while (!request->done) {
        // The usual way to read with other readers about (Qt's own): announce the read, and
        // first dispatch what another reader has already put on our queue.
        if (wl_display_prepare_read_queue(display, queue) != 0) {
            if (wl_display_dispatch_queue_pending(display, queue) < 0)
                break;
            continue;
        }
        wl_display_flush(display);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display);
            break;
        }
        pollfd socket {wl_display_get_fd(display), POLLIN, 0};
        const int ready = ::poll(&socket, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            if (wl_display_read_events(display) < 0)
                break; // the connection is lost
        } else {
            wl_display_cancel_read(display);
            if (ready < 0 && errno != EINTR)
                break;
        }
        if (wl_display_dispatch_queue_pending(display, queue) < 0)
            break;
    }
    const FrameWait result = request->done ? FrameWait::Shown : FrameWait::TimedOut;
    forget(*request); // the next wait needs a new drawing
    return result;
}

} // namespace wayland
