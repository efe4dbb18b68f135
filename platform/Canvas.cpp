#include "platform/Canvas.h"

#include "platform/Exceptions.h"
#include "platform/Form.h"
#include "platform/Graphics.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"

#include <QBackingStore>
#include <QPainter>
#include <QWindow>
#include <cstring>
#include <string_view>

TCanvas::TCanvas(TForm &form)
    : m_form(form)
{
}

HDC TCanvas::Handle()
{
    m_form.winId(); // a hidden window gets its platform window now, and stays hidden
    if (!m_form.windowHandle())
        throw Exception("デバイス コンテキストの作成に失敗しました");
    m_context.window = &m_form;
    m_context.font = m_form.Font->toQFont();
    m_context.textColor = ColorToQColor(m_form.Font->Color());
    m_context.backgroundColor = ColorToQColor(m_form.Color());
    return &m_context;
}

namespace {

// Paints straight into the window's backing store and flushes that part to the screen, outside
// any paint event: nothing marks the window dirty, so Qt never paints this again, and its own
// repaints of the same place paint over it.
void paintOnScreen(const TDeviceContext &dc, const QRect &rect, const TextLines &lines)
{
    QWidget *window = dc.window;
    QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    if (!window->isVisible() || !handle || !handle->isExposed() || !store)
        return; // nothing of a hidden window reaches the screen
    const QRect target = rect.intersected(window->rect());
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
    store->flush(region, handle);
}

} // namespace

int DrawTextA(HDC dc, const char *text, int length, TRect *rect, unsigned format)
{
    if (!dc || !dc->window || !text || !rect)
        return 0;
    std::string_view bytes(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    bytes = bytes.substr(0, bytes.find('\0'));
    const QString shown = QString::fromStdString(text::cp932ToUtf8(bytes));
    const QRect qrect(rect->Left, rect->Top, rect->Width(), rect->Height());
    const TextLines lines(shown, dc->font, qrect.width(), format & DT_WORDBREAK);
    if (!shown.isEmpty())
        paintOnScreen(*dc, qrect, lines);
    return lines.height();
}
