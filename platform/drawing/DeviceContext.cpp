#include "platform/drawing/DeviceContext.h"

#include "platform/drawing/WaylandFrames.h"
#include "platform/qtinternals/QtInternals.h"
#include "platform/text/TextLines.h"
#include "platform/text/TextToQString.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The backing store's own pixels of a part of the window, as they are before a paint.
class KeptPixels
{
public:
    // A backing store whose pixels have an alpha channel (Wayland's shared-memory buffers) clears
    // the region it is told to paint to transparent first. Only such a store needs this.
    KeptPixels(QBackingStore &store, const QRect &area)
    {
        const QImage shown
            = qtinternals::backingStoreImage(store); // shares the pixels, copies nothing
        if (shown.isNull() || !shown.hasAlphaChannel())
            return;
        const qreal ratio = shown.devicePixelRatio();
        const QRectF scaled(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
        m_device = scaled.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(shown.rect());
        m_pixels = shown.copy(m_device);
        m_storeSize = shown.size();
    }

    // Puts them back, pixel for pixel, into the buffer that the paint goes into.
    void restoreInto(QPaintDevice *device) const
    {
        if (m_pixels.isNull() || !device || device->devType() != QInternal::Image)
            return;
        auto *target = static_cast<QImage *>(device);
        if (target->size() != m_storeSize || target->format() != m_pixels.format())
            return; // a buffer of another size: the window repaints itself whole anyway
        const qsizetype rowBytes = static_cast<qsizetype>(m_device.width()) * target->depth() / 8;
        const qsizetype left = static_cast<qsizetype>(m_device.x()) * target->depth() / 8;
        for (int row = 0; row < m_device.height(); ++row)
            std::memcpy(target->scanLine(m_device.y() + row) + left, m_pixels.constScanLine(row),
                        static_cast<std::size_t>(rowBytes));
    }

private:
    QRect m_device;
    QImage m_pixels;
    QSize m_storeSize;
};

// Paints straight into the window's backing store and flushes that part to the screen, outside
// any paint event: nothing marks the window dirty, so Qt never paints this again, and its own
// repaints of the same place paint over it. The drawing leaves for the screen at once, before the
// caller blocks; on Wayland the compositor is asked to say when it has shown it.
//
// Only the pixels the text covers are painted and flushed; everything else in the window, the
// earlier drawings included, stays as it is, whichever of its buffers the backing store paints
// into next. `rect` is in the window's coordinates, and drawings stay inside its client area.
void paintOnScreen(const DeviceContext &dc, const QRect &rect, const TextLines &lines)
{
    QWidget *window = dc.window;
    QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    if (!window->isVisible() || !handle || !handle->isExposed() || !store)
        return; // nothing of a hidden window reaches the screen
    const QRegion region
        = lines.area().translated(rect.topLeft()).intersected(rect.intersected(dc.clientArea));
    if (region.isEmpty())
        return;
    const KeptPixels kept(*store, region.boundingRect());
    store->beginPaint(region);
    kept.restoreInto(store->paintDevice());
    {
        QPainter painter(store->paintDevice());
        painter.setClipRegion(region);
        lines.paint(painter, rect.topLeft(), dc.textColor, dc.backgroundColor);
    }
    store->endPaint();
    wayland::requestFrameDone(handle);
    store->flush(region, handle);
    wayland::flushConnection();
}

// The last few texts laid out. A tick draws the same blank and the same few words again and
// again, in the same face and width: each is laid out once, not twice a second.
class LayoutCache
{
public:
    const TextLines &get(std::string_view bytes, const QFont &font, int width, bool wordBreak)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->bytes == bytes && it->width == width && it->wordBreak == wordBreak
                && it->font == font) {
                std::rotate(m_entries.begin(), it, it + 1); // most recent first
                return *m_entries.front().lines;
            }
        }
        if (m_entries.size() == capacity)
            m_entries.pop_back();
        const QString shown = text::toQString(bytes);
        m_entries.insert(m_entries.begin(),
                         Entry {std::string(bytes), font, width, wordBreak, !shown.isEmpty(),
                                std::make_unique<TextLines>(shown, font, width, wordBreak)});
        return *m_entries.front().lines;
    }
    bool drawsSomething() const { return m_entries.front().drawsSomething; }
    void clear() { m_entries.clear(); }

private:
    static constexpr std::size_t capacity = 8;
    struct Entry
    {
        std::string bytes;
        QFont font;
        int width;
        bool wordBreak;
        bool drawsSomething;
        std::unique_ptr<TextLines> lines;
    };
    std::vector<Entry> m_entries;
};

// Emptied while Qt's fonts still exist, when the application object goes.
LayoutCache &layoutCache()
{
    static LayoutCache *const cache = [] {
        qAddPostRoutine([] { layoutCache().clear(); });
        return new LayoutCache;
    }();
    return *cache;
}

} // namespace

int DrawTextA(HDC dc, const char *text, int length, TRect *rect, unsigned format)
{
    if (!dc || !dc->window || !text || !rect)
        return 0;
    std::string_view bytes(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    bytes = bytes.substr(0, bytes.find('\0'));
    const QRect qrect(rect->Left, rect->Top, rect->Width(), rect->Height());
    LayoutCache &layouts = layoutCache();
    const TextLines &lines = layouts.get(bytes, dc->font, qrect.width(), format & DT_WORDBREAK);
    if (layouts.drawsSomething())
        paintOnScreen(*dc, qrect.translated(dc->clientArea.topLeft()), lines);
    return lines.height();
}
