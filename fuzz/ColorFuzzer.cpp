// Colour texts as the settings file holds them: any text either gives a value or raises
// EConvertError with exactly the error text, and every number's decimal text reads back as it.
#include "FuzzCheck.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/core/TextCodec.h"
#include "settings/StringToColor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const auto number = data.ConsumeIntegral<std::int32_t>();
    check(StringToColor(IntToStr(number)) == number, "a number's decimal text reads back as it");

    const std::string text = data.ConsumeRemainingBytesAsString();
    try {
        const TColor value = StringToColor(text);
        // A value from a decimal text is that number.
        const bool decimal = !text.empty()
            && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10;
        check(!decimal || value == std::stoi(text), "decimal digits give their number");
    } catch (const EConvertError &error) {
        check(error.Message() == "'" + text::cp932ToUtf8(text) + "' は整数ではありません",
              "the error text is exactly the one the user is shown");
    }
    // Any other exception escapes and ends the run as a finding.
    return 0;
}
