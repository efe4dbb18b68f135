#pragma once

// Maps the faces the window layouts name, which a Linux desktop does not have, to installed faces
// of the same kind. The layouts keep their names; only Qt's font matching sees the substitutes.
// Call once, before any window is built.
void installFontSubstitutions();
