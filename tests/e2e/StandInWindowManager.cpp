// A small window manager for the tests that writes WM_STATE late or never, as a slow or a
// minimal window manager does: it maps and configures what clients ask for, names a check window
// on the root (so that clients know a window manager runs), iconifies on WM_CHANGE_STATE and
// brings a window back on _NET_ACTIVE_WINDOW (xdotool windowactivate, a taskbar). WM_STATE
// (Normal, Iconic, or gone when the client withdraws) is written only the given number of
// milliseconds after the change it reports, or never. It draws no frames.
// Usage: stand_in_wm [--state-delay-ms N | --never]. Prints "ready" once it owns the screen.
// Written in C++ on xcb, as the program's own X11 code is: there is no Python binding of X here,
// and every moment a property is written is in its own hands.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr std::uint32_t withdrawnState = 0, normalState = 1, iconicState = 3;
constexpr int maxPending = 256, maxWindows = 256;

xcb_connection_t *c;
xcb_window_t root;
long delayMs = 500;
int never;

// One WM_STATE change waiting for its moment, with due on the clock of nowMs().
struct Pending
{
    double due;
    xcb_window_t window;
    std::uint32_t state;
};
// The first pendingCount entries are in use, in no particular order, because removal fills a gap
// from the end.
Pending pending[maxPending];
int pendingCount;

/* Windows this manager unmapped itself (iconified), so that their UnmapNotify is no withdrawal. */
xcb_window_t iconified[maxWindows];
int iconifiedCount;

// The monotonic clock keeps due times right when the system's date is set.
double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

// Each call waits for a round trip to the server. A failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (std::uint16_t)strlen(name), name), NULL);
    xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return found;
}

int isIconified(xcb_window_t window)
{
    for (int i = 0; i < iconifiedCount; ++i)
        if (iconified[i] == window)
            return 1;
    return 0;
}

// handle() lists a window only when it is not listed yet, so there is one match at most, and the
// entry moved in from the end needs no second look.
void forgetIconified(xcb_window_t window)
{
    for (int i = 0; i < iconifiedCount; ++i)
        if (iconified[i] == window)
            iconified[i] = iconified[--iconifiedCount];
}

// Queues the change instead of writing it. An earlier report for the same window stays queued:
// with a delay of 500, a window mapped at 0 and iconified at 200 has Normal due at 500 and Iconic
// at 700. A report that finds the queue full is dropped.
void reportState(xcb_window_t window, std::uint32_t state)
{
    if (never || pendingCount == maxPending)
        return;
    pending[pendingCount++] = {nowMs() + static_cast<double>(delayMs), window, state};
}

void writeDueStates(void)
{
    const double now = nowMs();
    const xcb_atom_t wmState = atom("WM_STATE");
    for (int i = 0; i < pendingCount;) {
        if (pending[i].due > now) {
            ++i;
            continue;
        }
        // Withdrawal is shown by the absence of the property, not by a stored 0.
        if (pending[i].state == withdrawnState) {
            xcb_delete_property(c, pending[i].window, wmState);
        } else {
            // WM_STATE holds two values, the state and the icon window; there is no icon window
            // here.
            const std::uint32_t value[2] = {pending[i].state, XCB_NONE};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, pending[i].window, wmState, wmState, 32,
                                2, value);
        }
        // The last entry takes this place, so i stays where it is and that entry is examined next.
        pending[i] = pending[--pendingCount];
    }
    // Also sends what handle() has queued in xcb's buffer; the main loop calls this before it
    // sleeps in poll().
    xcb_flush(c);
}

// The result goes straight to poll(): -1 waits without limit, 0 returns at once. The fraction is
// cut and 1 added, so 3.4 ms left gives 4; rounding down would wake the loop before the report is
// due.
int nextTimeoutMs(void)
{
    if (pendingCount == 0)
        return -1;
    double first = pending[0].due;
    for (int i = 1; i < pendingCount; ++i)
        if (pending[i].due < first)
            first = pending[i].due;
    const double left = first - nowMs();
    return left < 0 ? 0 : (int)left + 1;
}

// Raises and focuses the window, mapping it first if it was iconified here. On a MapRequest the
// caller has already taken it off the list and mapped it, so Normal is not reported twice.
void activate(xcb_window_t window)
{
    if (isIconified(window)) {
        forgetIconified(window);
        xcb_map_window(c, window);
        reportState(window, normalState);
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                        32, 1, &window);
}

void handle(xcb_generic_event_t *event)
{
    // The top bit marks an event sent by another client through SendEvent, as the client messages
    // below are; without the mask they would match no case.
    switch (event->response_type & ~0x80) {
    case XCB_MAP_REQUEST: {
        const xcb_window_t window = ((xcb_map_request_event_t *)event)->window;
        forgetIconified(window);
        // With the redirect held on the root, the server leaves a client's map request undone, so
        // the window appears only through this call.
        xcb_map_window(c, window);
        reportState(window, normalState);
        activate(window);
        break;
    }
    case XCB_CONFIGURE_REQUEST: {
        const xcb_configure_request_event_t *request = (xcb_configure_request_event_t *)event;
        std::uint32_t values[7];
        int n = 0;
        // Sibling and stacking requests are left out. The server reads the values in the order of
        // the mask bits, lowest first, so the tests below must keep that order: a request for
        // width and height alone sends those two as values[0] and values[1].
        const std::uint16_t mask = request->value_mask
            & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
               | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH);
        if (mask & XCB_CONFIG_WINDOW_X)
            values[n++] = (std::uint32_t)request->x;
        if (mask & XCB_CONFIG_WINDOW_Y)
            values[n++] = (std::uint32_t)request->y;
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values[n++] = request->width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values[n++] = request->height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values[n++] = request->border_width;
        xcb_configure_window(c, request->window, mask, values);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const xcb_unmap_notify_event_t *unmap = (xcb_unmap_notify_event_t *)event;
        // A withdrawal counts only as the root reports it, and only for a window that was not
        // iconified here.
        if (unmap->event == root && !isIconified(unmap->window))
            reportState(unmap->window, withdrawnState);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // The server may give the id to a later window, whose withdrawal a leftover entry would
        // hide.
        forgetIconified(((xcb_destroy_notify_event_t *)event)->window);
        break;
    case XCB_CLIENT_MESSAGE: {
        const xcb_client_message_event_t *message = (xcb_client_message_event_t *)event;
        if (message->type == atom("WM_CHANGE_STATE") && message->data.data32[0] == iconicState) {
            // With the list full the request is ignored: a window unmapped but not listed would be
            // reported as withdrawn.
            if (!isIconified(message->window) && iconifiedCount < maxWindows) {
                iconified[iconifiedCount++] = message->window;
                xcb_unmap_window(c, message->window);
                reportState(message->window, iconicState);
            }
        } else if (message->type == atom("_NET_ACTIVE_WINDOW")) {
            activate(message->window);
        }
        break;
    }
    // Errors of unchecked requests arrive here too, with response type 0, for example when a due
    // report names a window destroyed meanwhile. They are ignored.
    default:
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--never") == 0)
            never = 1;
        else if (strcmp(argv[i], "--state-delay-ms") == 0 && i + 1 < argc)
            delayMs = atol(argv[++i]);
    }
    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "stand_in_wm: no X display\n");
        return 1;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The server grants the redirect on the root to one client at a time, so the checked request
    // below fails when a window manager already runs.
    const std::uint32_t mask
        = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        fprintf(stderr, "stand_in_wm: another window manager runs\n");
        free(error);
        return 1;
    }
    // This window is never mapped. It carries its own id in the same property as the root, by
    // which clients tell a running manager from a value left behind by one that ended.
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, 0, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, NULL);
    const xcb_atom_t supporting = atom("_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, supporting, XCB_ATOM_WINDOW, 32, 1,
                        &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, 8, "stand-in");
    // Clients may look here before they send an activation request.
    const xcb_atom_t supported[] = {atom("_NET_ACTIVE_WINDOW"), atom("_NET_SUPPORTING_WM_CHECK")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        2, supported);
    xcb_flush(c);
    printf("ready\n");
    // Into a pipe, stdout is buffered in full, and a test waiting for the line would not get it
    // without the flush.
    fflush(stdout);

    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(c)) != NULL) {
            handle(event);
            free(event);
        }
        writeDueStates();
        // Losing the server is the normal end, hence 0.
        if (xcb_connection_has_error(c))
            return 0;
        poll(&fd, 1, nextTimeoutMs());
    }
}
