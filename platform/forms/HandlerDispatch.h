#pragma once

#include <functional>

class Exception;

// Runs one of the program's handlers: an error escaping it goes to the sink set below (the
// application object shows it in the error box) and the program goes on. Every control and timer
// calls its handlers through this, and so does the application object for OnCreate and for every
// event Qt delivers. An error not of the program's family arrives with no text.
void dispatchHandler(const std::function<void()> &handler) noexcept;

// Where the errors that escape handlers go; the application object sets it once.
void setEscapedErrorSink(void (*sink)(const Exception &error));
