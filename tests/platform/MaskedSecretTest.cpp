// A masked secret holds no byte run of the secret as given, answers whether a text is the
// secret without handing it out, unmasks only on request, and overwrites what it held
// when cleared, replaced or gone.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/MaskedSecret.h"

using Platform::CMaskedSecret;

namespace {

// Whether the object's bytes contain the text.
bool HoldsInClear(const CMaskedSecret& secret, const std::string& text) {
    const auto* bytes = reinterpret_cast<const char*>(&secret);
    return std::string(bytes, sizeof secret).find(text) != std::string::npos;
}

std::string Unmasked(const CMaskedSecret& secret) {
    char out[CMaskedSecret::kCapacity + 1];
    secret.Unmask(out);
    return std::string(out);
}

}  // namespace

TEST(MaskedSecret, KeepsTheSecretOnlyMaskedAndComparesWithoutUnmasking) {
    const struct {
        std::string given;
        std::string kept;  // what unmasking gives back
    } cases[] = {
        {"123456", "123456"},
        {"pässwörd-中文", "pässwörd-中文"},
        {std::string(70, 'k'), std::string(CMaskedSecret::kCapacity, 'k')},  // cut at the capacity
        {"", ""},
    };
    for (const auto& c : cases) {
        const CMaskedSecret secret(c.given);
        if (c.kept.size() >= 4) {
            EXPECT_FALSE(HoldsInClear(secret, c.kept.substr(0, 4))) << c.given;
        }
        EXPECT_EQ(Unmasked(secret), c.kept) << c.given;
        EXPECT_TRUE(secret.Equals(c.kept)) << c.given;
        EXPECT_EQ(secret.IsEmpty(), c.kept.empty()) << c.given;
        EXPECT_FALSE(secret.Equals(c.kept + "x")) << c.given;
        if (!c.kept.empty()) {
            std::string other = c.kept;
            other.back() ^= 1;
            EXPECT_FALSE(secret.Equals(other)) << c.given;
            EXPECT_FALSE(secret.Equals(c.kept.substr(1))) << c.given;
        }
        const CMaskedSecret copy(secret);
        EXPECT_TRUE(copy.Equals(c.kept)) << c.given;
    }
}

TEST(MaskedSecret, WhatItHeldIsOverwrittenWhenClearedReplacedOrGone) {
    CMaskedSecret secret("first-secret");
    CMaskedSecret blank;
    auto sameBytes = [](const CMaskedSecret& a, const CMaskedSecret& b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    secret.Clear();
    EXPECT_TRUE(secret.IsEmpty());
    EXPECT_TRUE(sameBytes(secret, blank)) << "clearing left masked bytes behind";

    // A shorter secret leaves nothing of the longer one before it.
    secret.Assign("a-much-longer-secret-than-the-next");
    secret.Assign("short");
    CMaskedSecret fresh("short");
    EXPECT_TRUE(sameBytes(secret, fresh));

    alignas(CMaskedSecret) unsigned char storage[sizeof(CMaskedSecret)];
    auto* placed = new (storage) CMaskedSecret("gone-secret");
    placed->~CMaskedSecret();
    for (std::size_t i = 0; i < CMaskedSecret::kCapacity; ++i) ASSERT_EQ(storage[i], 0) << i;
}

TEST(MaskedSecret, AWipedStringLeavesNothingInItsBuffer) {
    std::string text(100, 's');
    text.resize(10);  // spare room that still holds the rest
    const char* buffer = text.data();
    const std::size_t room = text.capacity();
    Platform::WipeString(text);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(text.data(), buffer);
    for (std::size_t i = 0; i < room; ++i) ASSERT_EQ(buffer[i], '\0') << i;
}
