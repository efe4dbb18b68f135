#pragma once

#include "platform/core/Color.h"

#include <QFont>
#include <functional>
#include <optional>
#include <string>

constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;

// A window's or a label's font: face, height, style, character set and colour. Every setter acts
// only when the value changes and then tells its owner through OnChange, which repaints.
class TFont
{
public:
    std::function<void()> OnChange;

    const std::string &Name() const { return m_name; } // code page 932
    void SetName(const std::string &name);

    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return m_height; }
    void SetHeight(int height);

    // Points: the character height is size * pixels per inch / 72, rounded.
    int Size() const;
    void SetSize(int points);

    bool Bold() const { return m_bold; }
    void SetBold(bool bold);

    int Charset() const { return m_charset; }
    void SetCharset(int charset);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    // The face as Qt draws it (the face name goes through the program's font substitutions).
    const QFont &toQFont() const;

    // Logical pixels per inch of the screen the sizes refer to.
    static int pixelsPerInch();

private:
    void changed();

    std::string m_name;
    mutable std::optional<QFont> m_qfont; // toQFont(), until the face, height or style change
    int m_height = -12;
    bool m_bold = false;
    int m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
};
