// Fixed-width, zero-filled text fields of the records (ids, names, messages): a bounded
// copy that never passes the field and cuts only at a UTF-8 character boundary.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace VxDataType {

// Copies into a zero-filled field of `size` bytes (terminator included) the longest
// prefix that fits and, when gbkLimit is not 0, takes at most gbkLimit bytes in GBK.
void AssignFixedText(char* field, std::size_t size, std::string_view text, std::size_t gbkLimit);

// A text of at most Limit characters. Plain fields (codes, numbers) count bytes; Wide
// fields hold Chinese text and count GBK bytes, with room for the longer UTF-8 form.
template <std::size_t Limit, bool Wide = false>
class CVxFixedText {
public:
    static constexpr std::size_t kLimit = Limit;
    static constexpr std::size_t kSize = (Wide ? Limit * 3 / 2 : Limit) + 1;

    CVxFixedText() = default;
    // Implicit: ids and names are written as texts.
    CVxFixedText(std::string_view text) { Assign(text); }
    CVxFixedText(const std::string& text) { Assign(text); }
    CVxFixedText(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }

    void Assign(std::string_view text) { AssignFixedText(text_, kSize, text, Wide ? Limit : 0); }
    bool FromString(std::string_view text) {
        Assign(text);
        return true;
    }
    std::string ToString() const { return std::string(View()); }
    // The stored form in XML files: the text as held (a kind may show it otherwise).
    std::string ToXmlText() const { return std::string(View()); }

    std::string_view View() const { return std::string_view(text_, ::strnlen(text_, kSize)); }
    const char* c_str() const { return text_; }
    bool IsEmpty() const { return text_[0] == '\0'; }

    // Byte-wise equality and order (as unsigned bytes). The field is zero-filled past its
    // text, so whole fields compare as their texts do, without measuring either (records
    // are kept in maps by these fields). Fields are compared eight bytes at a time, the
    // last word overlapping the one before, each word read as a big-endian number.
    static int Compare(const CVxFixedText& a, const CVxFixedText& b) {
        if constexpr (kSize < 8) {
            return std::memcmp(a.text_, b.text_, kSize);
        } else {
            for (std::size_t at = 0; at + 8 <= kSize; at += 8) {
                if (const int order = CompareWord(a.text_ + at, b.text_ + at)) return order;
            }
            return kSize % 8 == 0 ? 0 : CompareWord(a.text_ + kSize - 8, b.text_ + kSize - 8);
        }
    }
    friend bool operator==(const CVxFixedText& a, const CVxFixedText& b) {
        if constexpr (kSize < 8) {
            return std::memcmp(a.text_, b.text_, kSize) == 0;
        } else {
            std::uint64_t difference = 0;
            for (std::size_t at = 0; at + 8 <= kSize; at += 8) difference |= Word(a.text_ + at) ^ Word(b.text_ + at);
            if (kSize % 8 != 0) difference |= Word(a.text_ + kSize - 8) ^ Word(b.text_ + kSize - 8);
            return difference == 0;
        }
    }
    friend bool operator!=(const CVxFixedText& a, const CVxFixedText& b) { return !(a == b); }
    friend bool operator<(const CVxFixedText& a, const CVxFixedText& b) { return Compare(a, b) < 0; }

protected:
    // Overwrites the text in a way the compiler keeps (for fields that hold secrets).
    void Wipe() { ::explicit_bzero(text_, kSize); }

private:
    static std::uint64_t Word(const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    // -1, 0 or 1 as the eight bytes at a compare with those at b.
    static int CompareWord(const char* a, const char* b) {
        std::uint64_t x = Word(a), y = Word(b);
        if (x == y) return 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
#endif
        return x < y ? -1 : 1;
    }

    char text_[kSize] = {};
};

}  // namespace VxDataType
