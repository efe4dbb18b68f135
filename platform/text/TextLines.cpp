#include "platform/text/TextLines.h"

#include "platform/text/Mnemonics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {

struct Prepared
{
    QString text;
    QList<QTextLayout::FormatRange> underlines;
};

// Mnemonics out, a CR or a tab drawn as a blank, a line feed as a line break.
Prepared prepare(const QString &source)
{
    const Mnemonics parsed = parseMnemonics(source);
    Prepared out;
    out.text = parsed.text;
    for (QChar &c : out.text) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    for (const int position : parsed.underlined) {
        QTextLayout::FormatRange range;
        range.start = position;
        range.length = 1;
        range.format.setFontUnderline(true);
        out.underlines.append(range);
    }
    return out;
}

QTextOption options(QTextOption::WrapMode wrap)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap);
    // Trailing blanks count towards a line's width, so that they are filled as well.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    return option;
}

// Characters that code page 932 holds in one byte: ASCII, the half-width katakana, and the
// stand-in for a byte that does not decode (or one of the few single bytes outside both).
bool isSingleByte(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x100 || (u >= 0xFF61 && u <= 0xFF9F) || u == 0xFFFD || (u >= 0xF8F0 && u <= 0xF8F3);
}

bool isBlank(QChar c)
{
    return c == u' ';
}

// Where a line may be broken, before position i: single-byte text only after a run of blanks,
// double-byte text before or after any of its characters. Blanks never start a line: they stay
// at the end of the line before, however far they reach.
bool mayBreakBefore(const QString &text, qsizetype i)
{
    const QChar before = text.at(i - 1);
    const QChar at = text.at(i);
    if (isBlank(at) || before == QChar::LineSeparator || at == QChar::LineSeparator)
        return false;
    return isBlank(before) || !isSingleByte(before) || !isSingleByte(at);
}

// Where word breaking starts a new line, as positions in the text. Each line takes as much as
// fits the width up to a place where it may break, blanks at its end not counted; a part that
// cannot be broken and does not fit takes a line of its own and is clipped at the right edge.
// Widths come from one unbroken layout of the text, so each character is shaped once.
QList<int> softBreaks(const QString &text, const QFont &font, qreal width)
{
    QTextLayout measuring(text, font);
    measuring.setTextOption(options(QTextOption::ManualWrap));
    QList<int> breaks;
    measuring.beginLayout();
    for (QTextLine line = measuring.createLine(); line.isValid(); line = measuring.createLine())
        line.setLineWidth(1e9); // one line for each line feed's paragraph
    measuring.endLayout();

    for (int l = 0; l < measuring.lineCount(); ++l) {
        const QTextLine line = measuring.lineAt(l);
        const int end = line.textStart() + line.textLength();
        const auto x = [&line](int position) { return line.cursorToX(position); };
        int start = line.textStart();
        int fitting = -1; // the last place to break at whose line still fits
        for (int i = start + 1; i <= end; ++i) {
            const bool last = i == end || text.at(i) == QChar::LineSeparator;
            // Only between whole characters as Qt draws them: a half-width sound mark joins the
            // character before it, and a position inside such a pair measures as its end.
            if (!last && (!mayBreakBefore(text, i) || !measuring.isValidCursorPosition(i)))
                continue;
            int inked = i; // the line's extent up to here, blanks at its end not counted
            while (inked > start && isBlank(text.at(inked - 1)))
                --inked;
            if (x(inked) - x(start) <= width) {
                fitting = i;
            } else if (fitting > start) {
                breaks.append(fitting);
                start = fitting;
                fitting = -1;
                i = start; // measure from the new line's start again
                continue;
            } else if (!last) {
                breaks.append(i); // too wide and unbreakable: a line of its own
                start = i;
                fitting = -1;
                continue;
            }
            if (last)
                break;
        }
    }
    return breaks;
}

bool hangs(QChar c)
{
    return c.isSpace() || c.isMark() || c == QChar(0xFF9E) || c == QChar(0xFF9F);
}

// The width of a text on one line. (QTextLine::cursorToX cannot measure a part of a line: on a
// line laid out for a width of 0 it gives 0 everywhere.)
qreal naturalWidth(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.setTextOption(options(QTextOption::ManualWrap));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

// A line's extent: from its start to the end of its last character cell, blanks included.
QRectF lineCells(const QTextLine &line, const QPointF &origin)
{
    return QRectF(origin + line.position(), QSizeF(line.naturalTextWidth(), line.height()));
}

} // namespace

TextLines::TextLines(const QString &text, const QFont &font, qreal width, bool wordBreak)
{
    Prepared prepared = prepare(text);
    // The breaks become line separators in the text that is drawn, which keeps its real
    // characters and so fills each blank's cell without drawing anything in it. (Telling a
    // line how many characters to take, setNumColumns, does not help: it too lets a line take
    // every blank that follows.)
    if (wordBreak) {
        const QList<int> breaks = softBreaks(prepared.text, font, width);
        for (qsizetype i = breaks.size() - 1; i >= 0; --i) {
            prepared.text.insert(breaks[i], QChar::LineSeparator);
            for (QTextLayout::FormatRange &range : prepared.underlines)
                range.start += range.start >= breaks[i] ? 1 : 0;
        }
    }
    m_layout.setText(prepared.text);
    m_layout.setFont(font);
    m_layout.setTextOption(options(QTextOption::ManualWrap));
    m_layout.setFormats(prepared.underlines);
    m_layout.setCacheEnabled(true);

    // Lines start on whole pixels, the font's leading apart, as QPainter::drawText places them.
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = -leading;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
    m_height = static_cast<int>(std::ceil(std::max<qreal>(y, 0)));

    // A glyph's ink may reach past its cell (a brush face's strokes, an italic); a pixel more
    // all round takes in the edges that antialiasing touches.
    const QFontMetricsF metrics(font);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        QString shown = m_layout.text().mid(line.textStart(), line.textLength());
        shown.remove(QChar::LineSeparator);
        const QRectF ink
            = metrics.boundingRect(shown).translated(line.position() + QPointF(0, line.ascent()));
        m_area += (lineCells(line, QPointF()) | ink).adjusted(-1, -1, 1, 1).toAlignedRect();
    }
}

QList<TextLines::Line> TextLines::lines() const
{
    const QString text = m_layout.text();
    QList<Line> result;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        Line out;
        out.text = text.mid(line.textStart(), line.textLength());
        while (out.text.endsWith(QChar::LineSeparator))
            out.text.chop(1);
        // Trailing white space hangs past the line's width, and with it the marks that Qt joins
        // to white space (halfwidth sound marks, combining marks).
        qsizetype ink = out.text.size();
        while (ink > 0 && hangs(out.text.at(ink - 1)))
            --ink;
        out.top = line.y();
        out.height = line.height();
        out.width = line.naturalTextWidth();
        out.inkWidth = ink == out.text.size() ? out.width
                                              : naturalWidth(out.text.left(ink), m_layout.font());
        result.append(out);
    }
    return result;
}

void TextLines::paint(QPainter &painter, const QPointF &origin, const QColor &textColor,
                      const QColor &background) const
{
    for (int i = 0; i < m_layout.lineCount(); ++i)
        painter.fillRect(lineCells(m_layout.lineAt(i), origin), background);
    painter.setPen(textColor);
    painter.setBackgroundMode(Qt::TransparentMode); // the cells are filled already
    m_layout.draw(&painter, origin);
}
