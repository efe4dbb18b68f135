#include "platform/frame/WaylandDecorations.h"

#include "platform/drawing/WaylandFrames.h"

#include <cstring>
#include <wayland-client.h>

namespace wayland {
namespace {

void announced(void *data, wl_registry * /*registry*/, std::uint32_t /*name*/,
               const char *interface, std::uint32_t /*version*/)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void withdrawn(void * /*data*/, wl_registry * /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registryListener {announced, withdrawn};

// Reads the compositor's globals through a registry of our own, on a queue of our own, so that
// nothing of Qt's is dispatched meanwhile.
bool compositorOffersFrames(wl_display *display)
{
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *onOurQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!queue || !onOurQueue) {
        if (queue)
            wl_event_queue_destroy(queue);
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onOurQueue), queue);
    wl_registry *registry = wl_display_get_registry(onOurQueue);
    wl_proxy_wrapper_destroy(onOurQueue);
    bool offered = false;
    if (registry) {
        wl_registry_add_listener(registry, &registryListener, &offered);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
    }
    wl_event_queue_destroy(queue);
    return offered;
}

} // namespace

bool programDrawsFramesWithoutBoxes()
{
    return onWayland();
}

bool programDrawsFrames()
{
    static const bool draws = [] {
        wl_display *display = qtDisplay();
        return display && !compositorOffersFrames(display);
    }();
    return draws;
}

} // namespace wayland
