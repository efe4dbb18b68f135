#include "platform/TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {

constexpr QChar ideographicSpace(0x3000);
constexpr QChar ideographOne(0x4E00); // 一: as wide as the ideographic space in Japanese faces

struct Prepared
{
    QString text;
    QList<QTextLayout::FormatRange> underlines;
};

// Mnemonics out ("&x" underlines x, "&&" is "&", a final "&" is dropped), a CR or a tab drawn as
// a blank, a line feed as a line break.
Prepared prepare(const QString &source)
{
    Prepared out;
    out.text.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source.at(i);
        if (c == u'&') {
            if (++i == source.size())
                break;
            c = source.at(i);
            if (c != u'&') {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(out.text.size());
                range.length = 1;
                range.format.setFontUnderline(true);
                out.underlines.append(range);
            }
        }
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
        out.text.append(c);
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

// Where word breaking starts a new line, as positions in the text. Qt never wraps a line inside
// a run of whitespace: blanks at a line's end hang past the edge however many there are, so a
// row of ideographic spaces wider than the width would stay on one line and only its first
// line's worth would be filled. The classic call treats an ideographic space as a double-byte
// character like any other and breaks between them. The breaks are therefore found on a copy in
// which each ideographic space is 一, an ideograph just as wide in Japanese faces, on either
// side of which Qt may break.
QList<int> softBreaks(QString text, const QFont &font, qreal width)
{
    text.replace(ideographicSpace, ideographOne);
    QTextLayout breaking(text, font);
    breaking.setTextOption(options(QTextOption::WordWrap));
    QList<int> breaks;
    breaking.beginLayout();
    for (QTextLine line = breaking.createLine(); line.isValid(); line = breaking.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        if (start > 0 && text.at(start - 1) != QChar::LineSeparator)
            breaks.append(start);
    }
    breaking.endLayout();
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
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const QRectF cells(origin + line.position(),
                           QSizeF(line.naturalTextWidth(), line.height()));
        painter.fillRect(cells, background);
    }
    painter.setPen(textColor);
    painter.setBackgroundMode(Qt::TransparentMode); // the cells are filled already
    m_layout.draw(&painter, origin);
}
