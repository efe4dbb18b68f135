// Reads arbitrary settings files, then writes an arbitrary entry into them and checks what must
// hold: the entry reads back as written (less the blanks, quotes and length that reading drops),
// every other entry reads as before, and a refused entry leaves the file as it was.
#include "IniOracle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/StringToColor.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// In memory where there is a memory file system: every input is a real write.
const std::string &folder()
{
    // Left allocated: the clean-up at exit still needs it after static objects are gone.
    static const std::string *path = [] {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/mirufeza-fuzz-XXXXXX";
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return new std::string(pattern);
    }();
    return *path;
}

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void fuzzColor(FuzzedDataProvider &data)
{
    const auto number = data.ConsumeIntegral<std::int32_t>();
    check(StringToColor(IntToStr(number)) == number, "decimal text reads back");
    const std::string text = data.ConsumeRandomLengthString(24);
    try {
        (void)StringToColor(text);
    } catch (const EConvertError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string section = data.ConsumeRandomLengthString(24);
    const std::string key = data.ConsumeRandomLengthString(24);
    const std::string value = data.ConsumeRandomLengthString(4096);
    fuzzColor(data);
    const std::string original = data.ConsumeRemainingBytesAsString();

    const std::string path = folder() + "/ss.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << original;
    }
    TIniFile ini(path);

    std::vector<std::string> sections {section, "jun", "moji"};
    std::vector<std::string> keys {key, "1"};
    namesIn(original, sections, 6, keys, 5);
    std::vector<std::string> before;
    for (const std::string &s : sections) {
        for (const std::string &k : keys) {
            const std::string read = ini.ReadString(s, k, "\x01missing");
            check(read == "\x01missing" || read.size() <= 2047, "a value holds at most 2047 bytes");
            before.push_back(read);
        }
    }

    const bool refused = settings::IniText::refusal(section, key, value).has_value();
    try {
        ini.WriteString(section, key, value);
        check(!refused, "an entry that breaks the file's structure is refused");
    } catch (const EIniFileException &) {
        check(refused, "a writable file is written");
        check(readBytes(path) == original, "a refused write leaves the file as it was");
        return 0;
    }

    const std::string read = ini.ReadString(section, key, "\x01missing");
    check(read == asRead(value), "the written value reads back");

    std::size_t i = 0;
    for (const std::string &s : sections) {
        for (const std::string &k : keys) {
            const bool written = folded(s) == folded(section) && folded(k) == folded(key);
            if (!written)
                check(ini.ReadString(s, k, "\x01missing") == before[i], "other entries unchanged");
            ++i;
        }
    }
    return 0;
}
