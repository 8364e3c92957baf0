// Text fields of the trading API: fixed-size, zero-terminated and GBK-encoded. Into the
// program they come as UTF-8; out of it they go as GBK cut on a character boundary.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/MaskedSecret.h"

namespace Api {

// The field's text up to its first zero (or its end), as UTF-8.
std::string FromApiText(const char* field, std::size_t size);
template <std::size_t N>
std::string FromApiText(const char (&field)[N]) {
    return FromApiText(field, N);
}

// The field's bytes up to its first zero, unconverted (codes and numbers).
template <std::size_t N>
std::string_view ApiBytes(const char (&field)[N]) {
    return std::string_view(field, ::strnlen(field, N));
}

// Writes the GBK form of the text into the field: at most maxBytes bytes (never more
// than the field's size less one), cut on a character boundary, the rest zeroed.
void ToApiText(char* field, std::size_t size, std::string_view utf8, std::size_t maxBytes);
template <std::size_t N>
void ToApiText(char (&field)[N], std::string_view utf8, std::size_t maxBytes = N - 1) {
    ToApiText(field, N, utf8, maxBytes);
}

// ToApiText for a secret: its copies made on the way (the GBK form) are overwritten once
// the field is filled. True when the whole secret went into the field, false when it was
// cut to fit.
bool ToApiSecret(char* field, std::size_t size, std::string_view utf8, std::size_t maxBytes);
template <std::size_t N>
bool ToApiSecret(char (&field)[N], std::string_view utf8, std::size_t maxBytes = N - 1) {
    return ToApiSecret(field, N, utf8, maxBytes);
}
// The same for a masked secret: unmasked only into the field and into copies that are
// overwritten once it is filled.
void ToApiSecret(char* field, std::size_t size, const Platform::CMaskedSecret& secret, std::size_t maxBytes);
template <std::size_t N>
void ToApiSecret(char (&field)[N], const Platform::CMaskedSecret& secret, std::size_t maxBytes = N - 1) {
    ToApiSecret(field, N, secret, maxBytes);
}

}  // namespace Api
