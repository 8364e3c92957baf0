// A secret the program must keep while it runs (the trading password, for the log-in
// again after a lost connection), held only masked: its bytes XOR a key drawn once per
// process from the system's random source, in a fixed buffer of its own that is
// overwritten when the secret is replaced or goes. No copy of the secret as typed stays
// in memory; it is unmasked only into the request field that carries it, which the
// caller wipes once the request went out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

class CMaskedSecret {
public:
    // Bytes kept at most: more than any password field of the trading API holds.
    static constexpr std::size_t kCapacity = 64;

    CMaskedSecret() = default;
    explicit CMaskedSecret(std::string_view text) { Assign(text); }
    CMaskedSecret(const CMaskedSecret& other);
    CMaskedSecret& operator=(const CMaskedSecret& other);
    ~CMaskedSecret() { Clear(); }

    // Keeps the text (its first kCapacity bytes), masked.
    void Assign(std::string_view text);
    // Overwrites what was kept.
    void Clear();
    bool IsEmpty() const { return size_ == 0; }
    // Whether the text is the secret, compared without unmasking it into a copy.
    bool Equals(std::string_view text) const;
    // Unmasks the secret into `out` (kCapacity + 1 bytes, zero-filled past the secret);
    // the caller overwrites it after use.
    void Unmask(char (&out)[kCapacity + 1]) const;

private:
    unsigned char masked_[kCapacity] = {};
    std::size_t size_ = 0;
};

// Overwrites the bytes in a way the compiler keeps.
void WipeBytes(void* data, std::size_t size);
// Overwrites the string's whole buffer (its spare room too), then empties it.
void WipeString(std::string& text);
// Overwrites the stack below the caller's frame: what the calls that handled a secret
// left there (their locals, registers saved by the functions they called) goes.
void ScrubStack();

}  // namespace Platform
