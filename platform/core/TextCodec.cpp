#include "platform/core/TextCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace text {
namespace {

// A conversion descriptor, opened once per thread and direction: opening one looks the character
// sets up afresh each time, which start-up would otherwise do for every text it shows.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to "
                                     + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much as it can; returns false at the first byte it cannot take, with `in`
    // advanced to it and the converted part appended to `out`.
    bool convert(std::string_view &in, std::string &out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // a fresh start, whatever came before
        char buffer[1024];
        char *src = const_cast<char *>(in.data());
        size_t srcLeft = in.size();
        bool ok = true;
        while (srcLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                ok = false;
                break;
            }
        }
        in.remove_prefix(in.size() - srcLeft);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return ok;
    }

private:
    iconv_t m_cd;
};

Converter &toUtf8()
{
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter &toCp932()
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

} // namespace

std::string cp932ToUtf8(std::string_view cp932)
{
    Converter &converter = toUtf8();
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    while (!converter.convert(cp932, out)) {
        out += "\xEF\xBF\xBD"; // U+FFFD stands in for the byte that does not decode
        cp932.remove_prefix(1);
    }
    return out;
}

std::optional<std::string> utf8ToCp932(std::string_view utf8)
{
    Converter &converter = toCp932();
    std::string out;
    out.reserve(utf8.size());
    if (!converter.convert(utf8, out))
        return std::nullopt;
    return out;
}

bool decodesCleanly(std::string_view cp932)
{
    Converter &converter = toUtf8();
    std::string out;
    return converter.convert(cp932, out);
}

std::string cp932(std::string_view utf8Literal)
{
    auto converted = utf8ToCp932(utf8Literal);
    if (!converted)
        throw std::logic_error("literal not representable in code page 932: "
                               + std::string(utf8Literal));
    return *converted;
}

} // namespace text
