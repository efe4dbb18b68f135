// The display window's text layout (DrawTextA with word breaking) over any code page 932 bytes,
// broken double-byte sequences included, and any rectangle. Every character the text shows
// belongs to exactly one line, in order; lines stack from the top without overlapping; and a line
// reaches past the rectangle's width (or past its left edge, for a rectangle turned inside out)
// only when nothing in it may be broken: it has no blank between its characters and no two
// ideographs side by side. (Below the rectangle the text goes on
// and is clipped: the rectangle's height does not lay anything out.)
#include "FuzzCheck.h"
#include "platform/application/FontSubstitution.h"
#include "platform/text/TextLines.h"
#include "platform/text/TextToQString.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFont>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The characters the text shows, with the rules of the text-drawing call written out again:
// "&&" is "&", "&" before another character marks it and is dropped, as is a final "&"; CR and
// tab are blanks; a line feed ends a line and is not shown. Bytes after a NUL are not drawn.
QString shownCharacters(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == u'&') {
            if (++i == text.size())
                break;
            c = text.at(i);
        }
        if (c == u'\n')
            continue;
        out.append(c == u'\r' || c == u'\t' ? QChar(u' ') : c);
    }
    return out;
}

bool ideograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

// White space, and the marks that Qt joins to it (halfwidth sound marks, combining marks): they
// hang past a line's end.
bool hangs(QChar c)
{
    return c.isSpace() || c.isMark() || c == QChar(0xFF9E) || c == QChar(0xFF9F);
}

bool blank(QChar c)
{
    return c == u' ';
}

// Whether a line that reaches past the width could have been broken: after blanks that follow a
// word and come before a letter or a digit, or between two ideographs. A character that joins the
// one before it (a halfwidth sound mark after a blank, say) makes one character of the two, which
// no line breaks. (Punctuation that may not start a line, and control characters such as a vertical
// tab, are left out of the claim: the rules for them may change.)
bool breakable(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0
           && (line.at(end - 1).isSpace() || line.at(end - 1).isMark()
               || line.at(end - 1) == QChar(0xFF9E) || line.at(end - 1) == QChar(0xFF9F)))
        --end;
    const QString ink = line.left(end);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, ink);
    bool word = false; // a word stands before the blanks, so a break would leave it a line
    for (qsizetype i = 1; i < ink.size(); ++i) {
        word = word || !hangs(ink.at(i - 1));
        characters.setPosition(i);
        if (!characters.isAtBoundary())
            continue;
        if (word && blank(ink.at(i - 1)) && ink.at(i).isLetterOrNumber())
            return true;
        if (ideograph(ink.at(i - 1)) && ideograph(ink.at(i)))
            return true;
    }
    return false;
}

QFont *font = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    installFontSubstitutions();
    new QGuiApplication(*argc, *argv); // lives as long as the fuzzer
    font = new QFont(QString::fromUtf8("HG行書体"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const int width = data.ConsumeIntegralInRange<int>(-8, 1400);
    const int pixelSize = data.ConsumeIntegralInRange<int>(1, 120);
    const bool bold = data.ConsumeBool();
    std::string text = data.ConsumeRemainingBytesAsString();
    text = text.substr(0, text.find('\0'));

    font->setPixelSize(pixelSize);
    font->setBold(bold);
    const QString shown = text::toQString(text);
    const TextLines layout(shown, *font, width, true);

    QString joined;
    qreal bottom = 0;
    for (const TextLines::Line &line : layout.lines()) {
        joined += line.text;
        check(line.top >= bottom - 0.01, "lines stack from the top without overlapping");
        bottom = line.top + line.height;
        // (A pixel of slack: glyph advances round differently from one layout to another.)
        if (line.inkWidth > std::max(width, 0) + 1 && breakable(line.text)) {
            std::fprintf(stderr, "width %d, font %d px: line \"%s\" of %.1f px (%.1f):", width,
                         pixelSize, line.text.toUtf8().constData(), line.inkWidth, line.width);
            for (const QChar c : line.text)
                std::fprintf(stderr, " %04X", c.unicode());
            std::fprintf(stderr, "\n");
            check(false, "a line stays inside the width unless it cannot break");
        }
    }
    check(joined == shownCharacters(shown), "every character belongs to exactly one line");
    check(layout.height() >= static_cast<int>(bottom), "the height covers every line");
    return 0;
}
