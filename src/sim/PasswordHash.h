// Passwords as the broker keeps them: salted, slow hashes (yescrypt, through the system's
// libcrypt), so that a copy of the data folder does not give the passwords away. A
// password from the configuration file is kept as the configuration gives it (the program
// gives hashes: ConfiguredPasswords.h) until it is changed.
#pragma once

#include <string>
#include <string_view>

namespace Sim {

// yescrypt's cost: each step about doubles the work of making and of checking a hash.
// At the default one core checks a few dozen guesses a second.
constexpr int kMinPasswordCost = 1;
constexpr int kMaxPasswordCost = 11;
constexpr int kDefaultPasswordCost = 4;

// The hash of `password` with a fresh random salt; "" (with the reason) when it cannot be
// made.
std::string HashPassword(std::string_view password, int cost, std::string* error = nullptr);
// Whether `text` has the form of a hash HashPassword makes.
bool IsPasswordHash(std::string_view text);
// Whether `password` is the one `hash` was made from.
bool PasswordMatches(std::string_view password, const std::string& hash);

// One password of an account. Every copy overwrites its text when it goes or is replaced.
class Secret {
public:
    Secret() = default;
    Secret(const Secret& other) = default;
    Secret(Secret&& other) noexcept;
    Secret& operator=(const Secret& other);
    Secret& operator=(Secret&& other) noexcept;
    ~Secret() { Wipe(); }
    // The password of the configuration file, as it is written there.
    static Secret Configured(std::string text);
    static Secret Hashed(std::string hash);

    // Whether `given` is the password.
    bool Matches(std::string_view given) const;
    // Replaces the password in clear by its hash; false (with the reason) when no hash
    // could be made, and then it stays as it was.
    bool Harden(int cost, std::string* error = nullptr);
    bool IsHashed() const { return hashed_; }
    // The hash (when IsHashed).
    const std::string& Hash() const { return value_; }

private:
    void Wipe();

    std::string value_;
    bool hashed_ = false;
};

}  // namespace Sim
