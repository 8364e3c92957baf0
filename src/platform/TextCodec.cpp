// UTF-8 <-> GBK with iconv, one converter per thread and direction.
#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace Platform {
namespace {

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Length of the UTF-8 sequence starting with lead byte c (1 for a stray byte).
std::size_t Utf8SeqLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts, replacing what cannot be read or written with '?'; `skip` tells how
    // many input bytes a bad character takes.
    std::string Run(std::string_view in, std::size_t (*skip)(std::string_view)) {
        std::string out;
        out.resize(in.size() * 2 + 8);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t used = 0;
        while (srcLeft > 0) {
            char* dst = &out[used];
            std::size_t dstLeft = out.size() - used;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: replace the bad character and go on after it.
            std::size_t n = skip(std::string_view(src, srcLeft));
            if (n > srcLeft) n = srcLeft;
            src += n;
            srcLeft -= n;
            if (used == out.size()) out.resize(out.size() * 2);
            out[used++] = '?';
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t SkipUtf8(std::string_view s) { return s.empty() ? 0 : Utf8SeqLength(static_cast<unsigned char>(s[0])); }

std::size_t SkipGbk(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    return (c >= 0x81 && c <= 0xFE && s.size() >= 2) ? 2 : 1;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    thread_local Converter conv("GBK", "UTF-8");
    return conv.Run(utf8, SkipUtf8);
}

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    thread_local Converter conv("UTF-8", "GBK");
    return conv.Run(gbk, SkipGbk);
}

std::size_t GbkLength(std::string_view utf8) {
    if (IsAscii(utf8)) return utf8.size();
    return Utf8ToGbk(utf8).size();
}

std::size_t Utf8PrefixLength(std::string_view utf8, std::size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8.size();
    std::size_t n = maxBytes;
    // Step back over continuation bytes to the start of the character that straddles the cut.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes) {
    if (gbk.size() <= maxBytes) return gbk.size();  // all of it fits: nothing to cut
    std::size_t i = 0;
    while (i < gbk.size()) {
        std::size_t n = SkipGbk(gbk.substr(i));
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

void CopyToField(char* field, std::size_t size, std::string_view text, bool gbk) {
    if (size == 0) return;
    std::size_t n = gbk ? GbkPrefixLength(text, size - 1) : Utf8PrefixLength(text, size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace Platform
