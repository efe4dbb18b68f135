#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"

#include <QColor>

// The colour a value stands for now: a plain colour as it is, a system colour looked up in the
// application's current palette at this moment.
QColor toQColor(TColor color);

// The plain colour of a Qt colour (its transparency is dropped).
TColor fromQColor(const QColor &color);
