#include "platform/frame/WaylandDecorations.h"

#include "platform/drawing/WaylandFrames.h"

#include <algorithm>
#include <string>
#include <vector>
#include <wayland-client.h>

namespace wayland {
namespace {

void announced(void *data, wl_registry * /*registry*/, std::uint32_t /*name*/,
               const char *interface, std::uint32_t /*version*/)
{
    static_cast<std::vector<std::string> *>(data)->emplace_back(interface);
}

void withdrawn(void * /*data*/, wl_registry * /*registry*/, std::uint32_t /*name*/) { }

const wl_registry_listener registryListener {announced, withdrawn};

// The names of the compositor's globals, read through a registry of our own, on a queue of our
// own, so that nothing of Qt's is dispatched meanwhile. Listing a global binds nothing.
std::vector<std::string> readGlobals(wl_display *display)
{
    std::vector<std::string> names;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *onOurQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!queue || !onOurQueue) {
        if (queue)
            wl_event_queue_destroy(queue);
        return names;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onOurQueue), queue);
    wl_registry *registry = wl_display_get_registry(onOurQueue);
    wl_proxy_wrapper_destroy(onOurQueue);
    if (registry) {
        wl_registry_add_listener(registry, &registryListener, &names);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
    }
    wl_event_queue_destroy(queue);
    return names;
}

// Whether the compositor lists that global; asked of it once.
bool compositorOffers(const char *interface)
{
    static const std::vector<std::string> globals = [] {
        wl_display *display = qtDisplay();
        return display ? readGlobals(display) : std::vector<std::string> {};
    }();
    return std::find(globals.begin(), globals.end(), interface) != globals.end();
}

} // namespace

bool programDrawsFramesWithoutBoxes()
{
    return onWayland();
}

bool programDrawsFrames()
{
    return qtDisplay() && !compositorOffers("zxdg_decoration_manager_v1");
}

bool minimizedWindowsOutOfReach()
{
    return qtDisplay() && compositorOffers("weston_desktop_shell");
}

} // namespace wayland
