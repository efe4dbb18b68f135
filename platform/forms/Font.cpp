#include "platform/forms/Font.h"

#include "platform/text/TextToQString.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

// Rounds a * b / c to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// The screen's density when Qt reports none, and the points in an inch.
constexpr int defaultPixelsPerInch = 96;
constexpr int pointsPerInch = 72;

} // namespace

int TFont::pixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch()))
                           : defaultPixelsPerInch;
    return dpi > 0 ? dpi : defaultPixelsPerInch;
}

void TFont::SetName(const std::string &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_qfont.reset();
    changed();
}

void TFont::SetHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    m_qfont.reset();
    changed();
}

int TFont::Size() const
{
    return -mulDiv(m_height, pointsPerInch, pixelsPerInch());
}

void TFont::SetSize(int points)
{
    SetHeight(-mulDiv(points, pixelsPerInch(), pointsPerInch));
}

void TFont::SetBold(bool bold)
{
    if (bold == m_bold)
        return;
    m_bold = bold;
    m_qfont.reset();
    changed();
}

void TFont::SetCharset(int charset)
{
    if (charset == m_charset)
        return;
    m_charset = charset;
    changed();
}

void TFont::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

const QFont &TFont::toQFont() const
{
    // Kept until the face, the height or the style changes: copies share the face Qt resolved for
    // the first one, so drawing and measuring in it again looks nothing up.
    if (!m_qfont) {
        QFont font(text::toQString(m_name));
        // A negative height is the character height, which is what Qt calls the pixel size.
        font.setPixelSize(std::max(1, std::abs(m_height)));
        font.setBold(m_bold);
        m_qfont = font;
    }
    return *m_qfont;
}

void TFont::changed()
{
    if (OnChange)
        OnChange();
}
