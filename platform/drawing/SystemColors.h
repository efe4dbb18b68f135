#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"

#include <QColor>

// System colours, as 0x80000000 + the desktop's colour number.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clWindowText = clSystemColor + 8;
constexpr TColor clBtnFace = clSystemColor + 15;
constexpr TColor clWindow = clSystemColor + 5;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlack = 0x00000000;

// The colour a value stands for now: a plain colour as it is, a system colour looked up in the
// application's current palette at this moment.
QColor ColorToQColor(TColor color);
