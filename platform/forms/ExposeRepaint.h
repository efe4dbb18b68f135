#pragma once

#include <QRegion>

class QExposeEvent;
class QWidget;

// Repaints of a window whose words are drawn straight onto its surface, outside paint events:
// the window's own colour and its labels are painted anew wherever the window is repainted, so
// that nothing drawn over them is left behind.
namespace expose {

// The part of the window that an expose event asks to be shown again.
const QRegion &exposedRegion(const QExposeEvent &event);

// When the window system asks for a part of the window again (uncovered, back from off-screen),
// Qt would show its copy of the surface, words drawn straight onto it included. The window paints
// that part itself instead, as every other repaint does: its colour, and its labels over it.
// Called as the window's handle gets the expose event, before Qt shows the part again.
void repaintExposed(QWidget &window, const QRegion &exposed);

// Repaints the whole client area, labels included.
void repaintClientArea(QWidget &window);

} // namespace expose
