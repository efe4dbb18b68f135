#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QTextLayout>

class QPainter;

// Text laid out in lines the way the classic text-drawing call does it: "&" marks the next
// character for underlining and is dropped, "&&" stands for one "&"; a line feed starts a new
// line; with word breaking, a line that would pass the given width breaks there only: single-byte
// text after its blanks (never at a hyphen or a slash), double-byte text between any two of its
// characters, ideographic spaces included. A part that cannot be broken stays on a line of its
// own, to be clipped at the right edge. Every character cell, blanks included, belongs to its
// line's extent.
class TextLines
{
public:
    TextLines(const QString &text, const QFont &font, qreal width, bool wordBreak);

    // Fills each line's extent, from the line's start to the end of its last character cell,
    // with the background, then draws the text over it.
    void paint(QPainter &painter, const QPointF &origin, const QColor &textColor,
               const QColor &background) const;

    // From the top of the first line to the bottom of the last, in whole pixels.
    int height() const { return m_height; }

    // The whole pixels that paint() may change, from the top-left of the text: each line's
    // extent and the ink of its glyphs.
    const QRegion &area() const { return m_area; }

    // One laid-out line: the characters it shows (without the break that ends it) and where it
    // stands, from the top-left of the text. `inkWidth` ends at its last character other than
    // white space, `width` after its trailing white space, whose cells are filled too.
    struct Line
    {
        QString text;
        qreal top = 0;
        qreal height = 0;
        qreal inkWidth = 0;
        qreal width = 0;
    };
    QList<Line> lines() const;

private:
    QTextLayout m_layout;
    int m_height = 0;
    QRegion m_area;
};
