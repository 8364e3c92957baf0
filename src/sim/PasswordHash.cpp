// Salted password hashes through libcrypt's crypt_r and crypt_gensalt_rn.
#include "sim/PasswordHash.h"

#include <crypt.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Sim {

namespace {

constexpr const char* kPrefix = "$y$";

// Compares in a time that does not depend on where the texts differ.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// crypt_r of `password` with `setting` (a salt, or a whole hash); "" when it fails.
std::string Crypt(std::string_view password, const std::string& setting) {
    // crypt_r takes a C string: a password with a zero inside is never one of ours.
    if (password.find('\0') != std::string_view::npos) return "";
    std::string text(password);
    auto data = std::make_unique<crypt_data>();  // zeroed, as crypt_r wants it the first time
    const char* out = ::crypt_r(text.c_str(), setting.c_str(), data.get());
    std::string hash = out && out[0] != '*' ? out : "";
    // Neither the password nor what crypt_r worked with stays in memory.
    ::explicit_bzero(text.data(), text.capacity());
    ::explicit_bzero(data.get(), sizeof *data);
    return hash;
}

}  // namespace

std::string HashPassword(std::string_view password, int cost, std::string* error) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    cost = std::clamp(cost, kMinPasswordCost, kMaxPasswordCost);
    if (!::crypt_gensalt_rn(kPrefix, static_cast<unsigned long>(cost), nullptr, 0, salt, sizeof salt)) {
        if (error) *error = std::string("cannot make a salt: ") + std::strerror(errno);
        return "";
    }
    std::string hash = Crypt(password, salt);
    if (hash.empty() && error) *error = "cannot hash the password";
    return hash;
}

bool IsPasswordHash(std::string_view text) {
    if (text.size() < 20 || text.size() >= CRYPT_OUTPUT_SIZE || text.substr(0, 3) != kPrefix) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '/' ||
               c == '$';
    });
}

bool PasswordMatches(std::string_view password, const std::string& hash) {
    const std::string again = Crypt(password, hash);
    return !again.empty() && SameText(again, hash);
}

Secret::Secret(Secret&& other) noexcept : value_(other.value_), hashed_(other.hashed_) { other.Wipe(); }

Secret& Secret::operator=(const Secret& other) {
    if (this == &other) return *this;
    Wipe();
    value_ = other.value_;
    hashed_ = other.hashed_;
    return *this;
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this == &other) return *this;
    Wipe();
    value_ = other.value_;
    hashed_ = other.hashed_;
    other.Wipe();
    return *this;
}

void Secret::Wipe() {
    ::explicit_bzero(value_.data(), value_.capacity());
    value_.clear();
    hashed_ = false;
}

Secret Secret::Configured(std::string text) {
    Secret s;
    s.value_ = text;
    ::explicit_bzero(text.data(), text.capacity());
    return s;
}

Secret Secret::Hashed(std::string hash) {
    Secret s;
    s.value_ = std::move(hash);
    s.hashed_ = true;
    return s;
}

bool Secret::Harden(int cost, std::string* error) {
    if (hashed_) return true;
    std::string hash = HashPassword(value_, cost, error);
    if (hash.empty()) return false;
    Wipe();
    value_ = std::move(hash);
    hashed_ = true;
    return true;
}

bool Secret::Matches(std::string_view given) const {
    return hashed_ ? PasswordMatches(given, value_) : SameText(given, value_);
}

}  // namespace Sim
