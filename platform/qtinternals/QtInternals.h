#pragma once

// The few things the program needs from Qt that Qt's public interface does not offer on every Qt
// we build against. Each function names what of Qt it relies on and the Qt versions that were
// checked (6.4.2 and 6.8.2); tests/platform/QtInternalsTest.cpp fails where one no longer does
// what the program relies on. No other folder includes Qt's private or platform headers.
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPointF>

class QBackingStore;
class QObject;
class QWindow;
struct wl_display;
struct wl_surface;

namespace qtinternals {

// The pixels of the window's backing store as they are now, sharing its memory (no copy).
// Relies on QPlatformBackingStore::toImage(), which the raster stores of xcb, Wayland and
// offscreen implement (checked: 6.4.2, 6.8.2).
QImage backingStoreImage(QBackingStore &store);

// Qt's Wayland connection, or null when the program does not run on Wayland.
// Relies on: 6.5 and later the public QNativeInterface::QWaylandApplication; before, the platform
// native interface's "wl_display" resource (checked: 6.4.2, 6.8.2).
wl_display *waylandDisplay();

// The window's Wayland surface, or null when it has none (not created, or not on Wayland).
// Relies on the platform native interface's "surface" resource of a window (checked: 6.4.2, 6.8.2).
wl_surface *waylandSurface(QWindow *window);

// The platform's input context (an input method's plugin, Qt's compose table, ...), if it is
// valid; null when there is none. Its pending D-Bus calls are its QDBusPendingCallWatcher children.
// Relies on QGuiApplicationPrivate::platformIntegration()->inputContext() (checked: 6.4.2, 6.8.2).
QObject *platformInputContext();

// How many events the window system handed to Qt that Qt has not yet delivered, and delivering
// them now. Relies on QWindowSystemInterface::windowSystemEventsQueued() and
// flushWindowSystemEvents() (checked: 6.4.2, 6.8.2).
int windowSystemEventsQueued();
void flushWindowSystemEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// For tests: input as the window system hands it to Qt, queued for the event loop to deliver when
// the thread is free. Relies on QWindowSystemInterface's asynchronous delivery of mouse and close
// events (checked: 6.4.2, 6.8.2).
void queueMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                     Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type);
void queueCloseEvent(QWindow *window);

} // namespace qtinternals
