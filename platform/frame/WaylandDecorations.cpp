#include "platform/frame/WaylandDecorations.h"

#include "platform/drawing/WaylandFrames.h"

#include <cstring>
#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

namespace wayland {
namespace {

// The globals the question needs, bound on our own queue.
struct Globals
{
    wl_compositor *compositor = nullptr;
    xdg_wm_base *shell = nullptr;
    zxdg_decoration_manager_v1 *decorations = nullptr;
    bool decorationsOffered = false;
    bool westonShell = false; // Weston's desktop shell, listed to every program
};

void announced(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
               std::uint32_t /*version*/)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !globals->compositor) {
        globals->compositor = static_cast<wl_compositor *>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !globals->shell) {
        globals->shell = static_cast<xdg_wm_base *>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0
               && !globals->decorations) {
        globals->decorationsOffered = true;
        globals->decorations = static_cast<zxdg_decoration_manager_v1 *>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, "weston_desktop_shell") == 0) {
        globals->westonShell = true;
    }
}

void withdrawn(void * /*data*/, wl_registry * /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registryListener {announced, withdrawn};

void pinged(void * /*data*/, xdg_wm_base *shell, std::uint32_t serial)
{
    xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener shellListener {pinged};

// The compositor's answers to the window that asks.
struct Answers
{
    bool configured = false; // the window's first configure sequence has ended
    bool modeSaid = false;
    std::uint32_t mode = 0;
};

void surfaceConfigured(void *data, xdg_surface * /*surface*/, std::uint32_t /*serial*/)
{
    static_cast<Answers *>(data)->configured = true;
}

const xdg_surface_listener surfaceListener {surfaceConfigured};

void decorationConfigured(void *data, zxdg_toplevel_decoration_v1 * /*decoration*/,
                          std::uint32_t mode)
{
    auto *answers = static_cast<Answers *>(data);
    answers->modeSaid = true;
    answers->mode = mode;
}

const zxdg_toplevel_decoration_v1_listener decorationListener {decorationConfigured};

// A toplevel that asks to draw its own frame and is never given a picture, so the compositor
// never shows it: its answer is the mode the window would get. A compositor that does not say
// lets the window draw.
CompositorFrames askWithWindowOfOurOwn(wl_display *display, wl_event_queue *queue,
                                       const Globals &globals)
{
    Answers answers;
    wl_surface *surface = wl_compositor_create_surface(globals.compositor);
    xdg_surface *shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, surface);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(shellSurface);
    zxdg_toplevel_decoration_v1 *decoration
        = zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, toplevel);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &answers);
    zxdg_toplevel_decoration_v1_add_listener(decoration, &decorationListener, &answers);
    zxdg_toplevel_decoration_v1_set_mode(decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    wl_surface_commit(surface);
    // The configure may follow the answer to a round trip (compositors send it when idle).
    for (int trip = 0; trip < 4 && !(answers.configured && answers.modeSaid); ++trip) {
        if (wl_display_roundtrip_queue(display, queue) < 0)
            break;
    }
    zxdg_toplevel_decoration_v1_destroy(decoration);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(shellSurface);
    wl_surface_destroy(surface);
    if (answers.modeSaid && answers.mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE)
        return CompositorFrames::Always;
    return CompositorFrames::OnRequest;
}

// What the compositor told, asked once.
struct CompositorAnswers
{
    CompositorFrames frames = CompositorFrames::None;
    bool westonShell = false;
};

// Reads the compositor's globals through a registry of our own, on a queue of our own, so that
// nothing of Qt's is dispatched meanwhile, and asks with a window of our own.
CompositorAnswers askCompositor(wl_display *display)
{
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *onOurQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!queue || !onOurQueue) {
        if (onOurQueue)
            wl_proxy_wrapper_destroy(onOurQueue);
        if (queue)
            wl_event_queue_destroy(queue);
        return {};
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onOurQueue), queue);
    wl_registry *registry = wl_display_get_registry(onOurQueue);
    wl_proxy_wrapper_destroy(onOurQueue);
    Globals globals;
    CompositorAnswers answers;
    if (registry) {
        wl_registry_add_listener(registry, &registryListener, &globals);
        wl_display_roundtrip_queue(display, queue);
        if (globals.shell)
            xdg_wm_base_add_listener(globals.shell, &shellListener, nullptr);
        if (globals.decorationsOffered) {
            answers.frames = globals.compositor && globals.shell && globals.decorations
                ? askWithWindowOfOurOwn(display, queue, globals)
                : CompositorFrames::OnRequest;
        }
        if (globals.decorations)
            zxdg_decoration_manager_v1_destroy(globals.decorations);
        if (globals.shell)
            xdg_wm_base_destroy(globals.shell);
        if (globals.compositor)
            wl_compositor_destroy(globals.compositor);
        wl_registry_destroy(registry);
        wl_display_flush(display);
        answers.westonShell = globals.westonShell;
    }
    wl_event_queue_destroy(queue);
    return answers;
}

const CompositorAnswers &compositorAnswers()
{
    static const CompositorAnswers answers = [] {
        wl_display *display = qtDisplay();
        return display ? askCompositor(display) : CompositorAnswers {};
    }();
    return answers;
}

} // namespace

CompositorFrames compositorFrames()
{
    return compositorAnswers().frames;
}

bool programDrawsFramesWithoutBoxes()
{
    return onWayland() && compositorFrames() != CompositorFrames::Always;
}

bool programDrawsFrames()
{
    static const bool draws = qtDisplay() && compositorFrames() == CompositorFrames::None;
    return draws;
}

bool minimizedWindowsOutOfReach()
{
    return qtDisplay() && compositorAnswers().westonShell;
}

} // namespace wayland
