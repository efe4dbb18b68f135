#pragma once

#include "platform/core/Rect.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

// A device context: the window's client area with the text settings it was handed out with.
struct DeviceContext
{
    QWidget *window = nullptr; // the top-level window
    QRect clientArea; // in the window's coordinates: the origin of drawings, and their clip
    QFont font;
    QColor textColor;
    QColor backgroundColor; // filled behind every character cell
};
using HDC = DeviceContext *;

constexpr unsigned DT_WORDBREAK = 0x10;

// Draws code page 932 text (length -1: up to its first NUL byte) from the rectangle's top-left
// corner, left-aligned, clipped to the rectangle, broken between words with DT_WORDBREAK. "&"
// underlines the next character, "&&" draws one "&". Each line's character cells, blanks
// included, get the background, and nothing beyond them. The drawing goes straight to the screen
// and nothing keeps it: the window's next repaint there wipes it. On a hidden window nothing
// happens. Returns the height of the text.
int DrawTextA(HDC dc, const char *text, int length, TRect *rect, unsigned format);
