/*
 * Turns the desktop's choices and a window's wishes into what a drawn frame needs: its colours,
 * its title font and the row of boxes on each side. The functions keep no state between calls, so
 * a frame can ask again at each layout or paint. The two parsers accept any text: a part they
 * cannot use is skipped or left to a default, and no error is reported.
 */
#include "platform/frame/FrameStyle.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace frame {

Palette palette(bool dark, bool active)
{
    // The colours of GNOME's default theme, light and dark, for the focused window and the others.
    if (dark) {
        // The colours are positional, so their order must match Palette. The fifth is translucent:
        // alpha 191 of 255 covers about 75 percent of what lies under it.
        return active
            ? Palette {QColor(0x2b, 0x2b, 0x2b), QColor(0x26, 0x26, 0x26), QColor(0x39, 0x39, 0x39),
                       QColor(0x07, 0x07, 0x07), QColor(0, 0, 0, 191),     QColor(0xee, 0xee, 0xec),
                       QColor(0x3c, 0x3c, 0x3c), QColor(0x1e, 0x1e, 0x1e)}
            : Palette {QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35), QColor(0x41, 0x41, 0x41),
                       QColor(0x20, 0x20, 0x20), QColor(0, 0, 0, 191),     QColor(0x91, 0x91, 0x90),
                       QColor(0x42, 0x42, 0x42), QColor(0x2a, 0x2a, 0x2a)};
    }
    return active
        ? Palette {QColor(0xe1, 0xde, 0xdb), QColor(0xda, 0xd6, 0xd2), QColor(0xf9, 0xf8, 0xf8),
                   QColor(0xbf, 0xb8, 0xb1), QColor(0, 0, 0, 59),      QColor(0x2e, 0x34, 0x36),
                   QColor(0xcf, 0xca, 0xc5), QColor(0xc0, 0xbb, 0xb7)}
        : Palette {QColor(0xf6, 0xf5, 0xf4), QColor(0xf6, 0xf5, 0xf4), QColor(0xfd, 0xfd, 0xfd),
                   QColor(0xd5, 0xd0, 0xcc), QColor(0, 0, 0, 46),      QColor(0x92, 0x95, 0x95),
                   QColor(0xe4, 0xe1, 0xde), QColor(0xd6, 0xd1, 0xcd)};
}

bool isDark(const DesktopChoices &choices)
{
    // Either source is enough: "Adwaita-dark" gives dark frames even when the scheme is not
    // PreferDark. Only the end of the name counts.
    return choices.scheme == DesktopChoices::Scheme::PreferDark
        || choices.gtkTheme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive)
        || choices.gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
}

namespace {

// Gives nothing for a word that names no weight, which lets titleFont tell style words from family
// names. Whole words are compared, so "Semi-Bold" matches as one word, while in "Semi Bold" only
// "Bold" does.
std::optional<QFont::Weight> weightNamed(const QString &word)
{
    static const std::pair<const char *, QFont::Weight> weights[] = {
        {"thin", QFont::Thin},
        {"ultra-light", QFont::ExtraLight},
        {"extra-light", QFont::ExtraLight},
        {"light", QFont::Light},
        {"semi-light", QFont::Light},
        {"demi-light", QFont::Light},
        {"book", QFont::Normal},
        {"regular", QFont::Normal},
        {"normal", QFont::Normal},
        {"medium", QFont::Medium},
        {"semi-bold", QFont::DemiBold},
        {"demi-bold", QFont::DemiBold},
        {"bold", QFont::Bold},
        {"ultra-bold", QFont::ExtraBold},
        {"extra-bold", QFont::ExtraBold},
        {"heavy", QFont::Black},
        {"black", QFont::Black},
        {"ultra-black", QFont::Black},
        {"extra-black", QFont::Black},
    };
    for (const auto &[name, weight] : weights) {
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return weight;
    }
    return std::nullopt;
}

bool isOtherStyleWord(const QString &word)
{
    // Recognised only to keep them out of the family name; they change nothing in the font.
    static const char *const words[] = {
        "roman",          "small-caps",    "ultra-condensed", "extra-condensed", "condensed",
        "semi-condensed", "semi-expanded", "expanded",        "extra-expanded",  "ultra-expanded",
    };
    return std::any_of(std::begin(words), std::end(words), [&word](const char *name) {
        return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// "Cantarell Bold 11", "Noto Sans, Sans Semi-Bold Italic 10.5", "Sans 14px": the families, then
// style words, then the size, each part optional.
QFont titleFont(const QString &description, const QFont &base)
{
    // What the description leaves out comes from the base font, except the weight: "Cantarell 11"
    // is bold, "Cantarell Regular 11" is not.
    QFont font = base;
    font.setWeight(QFont::Bold);
    QStringList words = description.simplified().split(' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        // A copy, so that a last word that is no size stays whole in the list for the style and
        // family steps.
        QString size = words.last();
        const bool pixels = size.endsWith(QLatin1String("px"), Qt::CaseInsensitive);
        if (pixels)
            size.chop(2);
        bool isNumber = false;
        const double value = size.toDouble(&isNumber);
        // A number is taken off even when it is zero or negative; the base size then stays. "14px"
        // sets 14 pixels, "10.5" sets 10.5 points.
        if (isNumber) {
            words.removeLast();
            if (value > 0 && pixels)
                font.setPixelSize(qRound(value));
            else if (value > 0)
                font.setPointSizeF(value);
        }
    }
    // Reads backwards and stops at the first word that is no style. "Noto Sans, Sans Semi-Bold
    // Italic" gives up "Italic" and "Semi-Bold", leaving "Noto Sans, Sans" for two families. A
    // comma protects a family that ends in a style word: "Black," in "Arial Black, 11" matches no
    // weight.
    while (!words.isEmpty()) {
        const QString &word = words.last();
        if (const auto weight = weightNamed(word))
            font.setWeight(*weight);
        else if (word.compare(QLatin1String("italic"), Qt::CaseInsensitive) == 0)
            font.setStyle(QFont::StyleItalic);
        else if (word.compare(QLatin1String("oblique"), Qt::CaseInsensitive) == 0)
            font.setStyle(QFont::StyleOblique);
        else if (!isOtherStyleWord(word))
            break;
        // Comes last in the pass, since word refers into the list.
        words.removeLast();
    }
    QStringList families;
    for (const QString &family : words.join(' ').split(',', Qt::SkipEmptyParts)) {
        if (!family.trimmed().isEmpty())
            families << family.trimmed();
    }
    // A description such as "Bold 11" names no family and keeps those of the base font.
    if (!families.isEmpty())
        font.setFamilies(families);
    return font;
}

// Every box asked for ends up in exactly one row. DrawnFrame::layOut relies on this: it shows the
// boxes by its own flags but moves only those listed here.
BoxPlaces placeBoxes(const QString &buttonLayout, bool minimize, bool close)
{
    BoxPlaces places;
    const QStringList sides = buttonLayout.split(':');
    std::vector<Box> *const rows[2] = {&places.left, &places.right};
    const auto placed = [&places](Box box) {
        return std::count(places.left.begin(), places.left.end(), box)
            + std::count(places.right.begin(), places.right.end(), box);
    };
    // The text before the first colon is the left row, the text after it the right one; without a
    // colon there is only a left row. "appmenu:minimize,close" puts both boxes on the right, as
    // unknown names are passed over.
    for (int side = 0; side < 2 && side < sides.size(); ++side) {
        for (const QString &item : sides[side].split(',', Qt::SkipEmptyParts)) {
            const QString name = item.trimmed();
            const std::optional<Box> box = name == QLatin1String("minimize") && minimize
                ? std::optional(Box::Minimize)
                : name == QLatin1String("close") && close ? std::optional(Box::Close)
                                                          : std::nullopt;
            if (box && placed(*box) == 0) // each box once: the first place the layout gives it
                rows[side]->push_back(*box);
        }
    }
    // Boxes the layout does not name are added all the same. Close goes first, because the place
    // of Minimize is found from it.
    const auto missing = [&placed](Box box, bool has) { return has && placed(box) == 0; };
    if (missing(Box::Close, close))
        places.right.push_back(Box::Close);
    if (missing(Box::Minimize, minimize)) {
        // Minimize goes on the inner side of Close: after it on the left, before it on the right.
        // With both boxes asked for, "close:" gives Close, Minimize on the left, and an empty
        // layout gives Minimize, Close on the right. Without Close, the search yields the end of
        // the right row and Minimize is appended there.
        const bool closeOnLeft = std::count(places.left.begin(), places.left.end(), Box::Close);
        if (closeOnLeft) {
            places.left.insert(std::find(places.left.begin(), places.left.end(), Box::Close) + 1,
                               Box::Minimize);
        } else {
            places.right.insert(std::find(places.right.begin(), places.right.end(), Box::Close),
                                Box::Minimize);
        }
    }
    return places;
}

} // namespace frame
