/*
 * Runs handlers and passes whatever they throw to one shared sink; while none is set, the error is
 * dropped.
 */
#include "platform/forms/HandlerDispatch.h"

#include "platform/core/Exceptions.h"

#include <string>

namespace {
void (*escapedErrorSink)(const Exception &) = nullptr; // constant-initialised: no start-up order
}

void setEscapedErrorSink(void (*sink)(const Exception &error))
{
    escapedErrorSink = sink;
}

void dispatchHandler(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (const Exception &error) {
        // The sink itself must not throw: an exception leaving this noexcept function ends the
        // program.
        if (escapedErrorSink)
            escapedErrorSink(error);
    } catch (...) {
        if (escapedErrorSink)
            escapedErrorSink(Exception(std::string()));
    }
}
