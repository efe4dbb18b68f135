/*
 * Wraps Qt's private and platform calls in free functions that keep no state of their own. The
 * lookups ask Qt afresh on each call and turn a missing platform object into null or an empty
 * image, so callers must check what they get. The event functions share Qt's window-system queue:
 * queueMouseEvent() and queueCloseEvent() add to it, windowSystemEventsQueued() counts it and
 * flushWindowSystemEvents() delivers from it.
 */
#include "platform/qtinternals/QtInternals.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

namespace qtinternals {

QImage backingStoreImage(QBackingStore &store)
{
    QPlatformBackingStore *platform = store.handle();
    return platform ? platform->toImage() : QImage();
}

wl_display *waylandDisplay()
{
    // A prefix match, so that platform names such as "wayland-egl" count too.
    if (!QGuiApplication::platformName().startsWith("wayland"))
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) && QT_CONFIG(wayland)
    const auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    // The resource comes back as an untyped pointer, so the cast rests on the name asked for.
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
                  : nullptr;
#endif
}

wl_surface *waylandSurface(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!window || !native)
        return nullptr;
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

QObject *platformInputContext()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformInputContext *context = integration ? integration->inputContext() : nullptr;
    return context && context->isValid() ? context : nullptr;
}

int windowSystemEventsQueued()
{
    return QWindowSystemInterface::windowSystemEventsQueued();
}

void flushWindowSystemEvents(QEventLoop::ProcessEventsFlags flags)
{
    QWindowSystemInterface::flushWindowSystemEvents(flags);
}

void queueMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                     Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type)
{
    // Naming the delivery mode overrides Qt's current default, so the event is queued even while
    // synchronous delivery is switched on.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, state, button, type);
}

void queueCloseEvent(QWindow *window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

} // namespace qtinternals
