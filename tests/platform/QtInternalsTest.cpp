// What the program relies on of Qt's internals, each as the program uses it: a Qt where one of
// these no longer holds fails here first.
#include "platform/qtinternals/QtInternals.h"
#include "platform/drawing/WaylandFrames.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QColor pixelAt(const QImage &image, QPoint point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor((QPointF(point) * ratio).toPoint());
}

// The device context keeps a window's pixels across a paint that clears them: it reads them from
// the backing store as they are now, drawings made outside any paint event included.
TEST(QtInternalsTest, TheBackingStoreImageIsTheWindowsPixelsAsTheyAreNow)
{
    QWidget window;
    window.resize(120, 80);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::red));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QBackingStore &store = *window.backingStore();
    const QImage before = qtinternals::backingStoreImage(store);
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(pixelAt(before, {60, 40}), QColor(Qt::red));

    const QRegion area(QRect(10, 10, 20, 20));
    store.beginPaint(area);
    {
        QPainter painter(store.paintDevice());
        painter.fillRect(area.boundingRect(), Qt::blue);
    }
    store.endPaint();
    const QImage after = qtinternals::backingStoreImage(store);
    EXPECT_EQ(pixelAt(after, {20, 20}), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(after, {60, 40}), QColor(Qt::red));
}

// Input from the window system waits in Qt's queue until the thread is free; the input-method
// wait sees it there and delivers it in its order. Tests queue clicks and closes the same way.
TEST(QtInternalsTest, QueuedWindowSystemInputWaitsUntilItIsFlushed)
{
    QPushButton button("button");
    button.resize(100, 40);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QWindow *window = button.windowHandle();
    const QPointF local(50, 20);
    const QPointF global = button.mapToGlobal(local);

    qtinternals::queueMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                 QEvent::MouseButtonPress);
    qtinternals::queueMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                 QEvent::MouseButtonRelease);
    EXPECT_EQ(qtinternals::windowSystemEventsQueued(), 2);
    EXPECT_EQ(clicks, 0);
    qtinternals::flushWindowSystemEvents();
    EXPECT_EQ(qtinternals::windowSystemEventsQueued(), 0);
    EXPECT_EQ(clicks, 1);

    qtinternals::queueCloseEvent(window);
    EXPECT_EQ(qtinternals::windowSystemEventsQueued(), 1);
    EXPECT_TRUE(button.isVisible());
    qtinternals::flushWindowSystemEvents();
    EXPECT_FALSE(button.isVisible());
}

// On Wayland the drawing layer asks for a frame callback on the window's surface, on Qt's
// connection, and waits for the compositor's answer; elsewhere there is neither. (The Wayland
// side runs under a headless Weston: qtinternals_wayland_e2e.)
TEST(QtInternalsTest, TheWaylandConnectionAndSurfaceCarryTheFrameCallbacksOnWaylandOnly)
{
    QWidget window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *handle = window.windowHandle();
    if (!QGuiApplication::platformName().startsWith("wayland")) {
        EXPECT_EQ(qtinternals::waylandDisplay(), nullptr);
        EXPECT_EQ(qtinternals::waylandSurface(handle), nullptr);
        return;
    }
    EXPECT_NE(qtinternals::waylandDisplay(), nullptr);
    EXPECT_NE(qtinternals::waylandSurface(handle), nullptr);
    QBackingStore &store = *window.backingStore();
    const QRegion area(QRect(0, 0, 40, 40));
    store.beginPaint(area);
    {
        QPainter painter(store.paintDevice());
        painter.fillRect(area.boundingRect(), Qt::green);
    }
    store.endPaint();
    wayland::requestFrameDone(handle);
    store.flush(area, handle);
    wayland::flushConnection();
    EXPECT_EQ(wayland::waitForFrameDone(handle, 100), wayland::FrameWait::Shown);
}

} // namespace
