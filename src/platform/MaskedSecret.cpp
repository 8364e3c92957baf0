// The masked secret: the process's key, masking and unmasking, and overwriting.
#include "platform/MaskedSecret.h"

#include <string.h>
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace Platform {

namespace {

// The process's key, drawn at its first use.
const unsigned char* Key() {
    static unsigned char key[CMaskedSecret::kCapacity];
    static std::once_flag drawn;
    std::call_once(drawn, [] {
        std::size_t filled = 0;
        while (filled < sizeof key) {
            const ssize_t n = ::getrandom(key + filled, sizeof key - filled, 0);
            if (n > 0) {
                filled += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR) {
                // No random source (a kernel without it): the clock still keeps the
                // secret from being found as typed.
                auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
                for (unsigned char& byte : key) {
                    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                    byte = static_cast<unsigned char>(seed >> 56);
                }
                return;
            }
        }
    });
    return key;
}

}  // namespace

void WipeBytes(void* data, std::size_t size) { ::explicit_bzero(data, size); }

__attribute__((noinline)) void ScrubStack() {
    // Deeper than the calls that build and send a request go.
    unsigned char below[64 * 1024];
    WipeBytes(below, sizeof below);
}

void WipeString(std::string& text) {
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

CMaskedSecret::CMaskedSecret(const CMaskedSecret& other) : size_(other.size_) {
    ::memcpy(masked_, other.masked_, sizeof masked_);
}

CMaskedSecret& CMaskedSecret::operator=(const CMaskedSecret& other) {
    if (this != &other) {
        ::memcpy(masked_, other.masked_, sizeof masked_);
        size_ = other.size_;
    }
    return *this;
}

void CMaskedSecret::Assign(std::string_view text) {
    Clear();
    const unsigned char* key = Key();
    size_ = text.size() < kCapacity ? text.size() : kCapacity;
    for (std::size_t i = 0; i < size_; ++i) masked_[i] = static_cast<unsigned char>(text[i]) ^ key[i];
}

void CMaskedSecret::Clear() {
    WipeBytes(masked_, sizeof masked_);
    size_ = 0;
}

bool CMaskedSecret::Equals(std::string_view text) const {
    if (text.size() != size_) return false;
    const unsigned char* key = Key();
    unsigned char differ = 0;
    for (std::size_t i = 0; i < size_; ++i) differ |= (static_cast<unsigned char>(text[i]) ^ key[i]) ^ masked_[i];
    return differ == 0;
}

void CMaskedSecret::Unmask(char (&out)[kCapacity + 1]) const {
    const unsigned char* key = Key();
    WipeBytes(out, sizeof out);
    for (std::size_t i = 0; i < size_; ++i) out[i] = static_cast<char>(masked_[i] ^ key[i]);
}

}  // namespace Platform
