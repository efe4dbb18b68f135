#pragma once

#include <cstddef>

// With no window and no rectangle: every window of the program repaints, wiping whatever was
// drawn straight onto them. Other programs' windows are not ours to repaint on this desktop, so
// only the program's own are invalidated. The background is always painted by the window itself.
void InvalidateRect(std::nullptr_t window, std::nullptr_t rect, bool erase);
