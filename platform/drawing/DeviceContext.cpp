#include "platform/drawing/DeviceContext.h"

#include "platform/core/TextCodec.h"
#include "platform/drawing/WaylandFrames.h"
#include "platform/text/TextLines.h"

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

// Paints straight into the window's backing store and flushes that part to the screen, outside
// any paint event: nothing marks the window dirty, so Qt never paints this again, and its own
// repaints of the same place paint over it. The drawing leaves for the screen at once, before the
// caller blocks; on Wayland the compositor is asked to say when it has shown it.
void paintOnScreen(const TDeviceContext &dc, const QRect &rect, const TextLines &lines)
{
    QWidget *window = dc.window;
    QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    if (!window->isVisible() || !handle || !handle->isExposed() || !store)
        return; // nothing of a hidden window reaches the screen
    const QRect target = rect.intersected(dc.clientArea);
    if (target.isEmpty())
        return;
    const QRegion region(target);
    store->beginPaint(region);
    {
        QPainter painter(store->paintDevice());
        painter.setClipRect(target);
        lines.paint(painter, rect.topLeft(), dc.textColor, dc.backgroundColor);
    }
    store->endPaint();
    wayland_frames::requestFrameDone(handle);
    store->flush(region, handle);
    wayland_frames::flushConnection();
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
        const QString shown = QString::fromStdString(text::cp932ToUtf8(bytes));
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
