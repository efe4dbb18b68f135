#pragma once

#include <QString>
#include <string_view>

// The modal box in which the application object shows an error: the message, a critical icon and
// a single OK button, captioned with the application's title. At most one is on screen: an error
// raised while one is open (a timer keeps firing under a modal box) is dropped, not stacked.
// Only an answer given after the box was drawn closes it: a key held down or repeating from
// before it came up does not. Taken off the screen while it is up ('show desktop', a minimise),
// it comes back whenever the user turns to any of the program's windows.
class ErrorBox
{
public:
    // The message with a full stop appended when it is not empty and its last byte compares
    // greater than "." as an unsigned byte (so after any multi-byte character, never after ".").
    static QString text(std::string_view utf8Message);

    // Shows the box and returns when the user has closed it; returns at once when one is open.
    static void show(const QString &caption, std::string_view utf8Message);

    static bool isOpen() { return s_open; }

private:
    static inline bool s_open = false;
};
