#pragma once

#include <QString>
#include <string_view>

// Screen readers (AT-SPI on Linux) see the program's own windows as frames named by their
// captions, and each label as a label with the text it shows. Qt knows neither class by itself:
// a window would be an unnamed pane and a label, which paints its own text, an empty one. A
// window's hidden controls are left out of its children, so nothing reaches them.
// Call once, before the first window is built.
void installAccessibility();

// A caption as it is spoken: code page 932 to Unicode, its mnemonic marks taken out as the
// caption is drawn (parseMnemonics).
QString accessibleCaption(std::string_view cp932);
