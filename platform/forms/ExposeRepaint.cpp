#include "platform/forms/ExposeRepaint.h"

#include "platform/forms/Label.h"

#include <QExposeEvent>
#include <QWidget>

namespace expose {

namespace {

// Qt keeps the exposed region in a protected member; its accessor is deprecated in favour of
// paint events, which an expose of a widget's window does not bring.
struct ExposedRegion : QExposeEvent
{
    static const QRegion &of(const QExposeEvent &event)
    {
        return event.*(&ExposedRegion::m_region);
    }
};

} // namespace

const QRegion &exposedRegion(const QExposeEvent &event)
{
    return ExposedRegion::of(event);
}

void repaintExposed(QWidget &window, const QRegion &exposed)
{
    if (exposed.isEmpty())
        return;
    window.update(exposed); // painted before Qt shows the part again, as it handles the event
    forEachLabel(window, [&window, &exposed](TLabel &label) {
        const QPoint origin = label.mapTo(&window, QPoint()); // the client area may be inset
        if (exposed.intersects(QRect(origin, label.size())))
            label.update(exposed.translated(-origin));
    });
}

void repaintClientArea(QWidget &window)
{
    window.update();
    // Labels are part of the window's own surface: they are painted anew with it. Qt repaints a
    // child only when the child itself is dirty, so whatever was drawn straight onto the surface
    // over a label would otherwise stay there.
    forEachLabel(window, [](TLabel &label) { label.update(); });
}

} // namespace expose
