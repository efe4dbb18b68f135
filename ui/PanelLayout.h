#pragma once

#include <string>

class TForm;

// The main and settings windows share their frame and face: a fixed-size window with a system
// menu and a minimise box, on the button-face colour, in "ＭＳ Ｐゴシック" 12 px, which every
// control takes. Only the caption and the place differ.
void applyPanelLayout(TForm &form, const std::string &caption, int left, int top, int clientWidth,
                      int clientHeight);
