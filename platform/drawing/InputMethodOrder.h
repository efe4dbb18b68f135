#pragma once

#include <functional>

class QObject;

// Keeps the user's input in the order it was made when it goes through an input method that
// answers over D-Bus (ibus, fcitx5), however long the thread was busy.
//
// Such a method takes each key asynchronously: the key goes out on the bus, and its answer
// (the key handed back, a composition, a committed text) is handled when the answer arrives,
// while a click goes straight to its widget. Typed while the thread was blocked, keys and
// clicks wait in the X queue and come out in one burst: every key goes out before any answer
// comes back, clicks and focus moves overtake the keys typed before them, and the keys typed
// before the input method's context for a new window exists bypass the method altogether.
//
// From the first call on, the program handles the X input one event at a time whenever an input
// method of that kind is in use: before each key, click or close request it delivers what the
// input before it caused (Qt's queued window-system events) and waits until the method has
// answered everything sent to it (bounded: a third of a second), as if the user had typed it at
// leisure. Does nothing on other platforms or with no such input method.
void keepInputInOrderWithInputMethod();

// True while the program waits for the input method before the next input event (and not in an
// event loop that the input delivered meanwhile opened, such as a modal dialog's); then
// afterInputMethod() runs the action once the wait is over (from a zero timer, unless context is
// gone by then): a tick that falls due meanwhile waits until the input is handled.
bool waitingForInputMethod();
void afterInputMethod(QObject *context, std::function<void()> action);
