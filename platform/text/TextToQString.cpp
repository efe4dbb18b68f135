/*
 * Turns code page 932 bytes into a QString through UTF-8.
 */
#include "platform/text/TextToQString.h"

#include "platform/core/TextCodec.h"

namespace text {

QString toQString(std::string_view cp932)
{
    return QString::fromStdString(cp932ToUtf8(cp932));
}

} // namespace text
