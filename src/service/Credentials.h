#pragma once
// Basic auth against bcrypt hashes, checked by libxcrypt's crypt. bcrypt is slow on purpose
// (tens of milliseconds a check), and a scraper sends the same credentials every few
// seconds: a pair that was found good is remembered, as a keyed digest that is no use
// outside this process, so a scrape costs one digest instead of one bcrypt.
//
// A user name that is not configured costs a bcrypt all the same, and every comparison
// takes the same time whatever it compares, so the time an answer takes does not tell
// which user names exist or how much of a hash was right.

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessivar::service {

class BasicAuthCheck {
public:
    // user name to bcrypt hash
    explicit BasicAuthCheck(std::map<std::string, std::string> users);

    // Safe from any thread.
    bool allows(const std::string& user, const std::string& password);

    // bcrypt checks done so far (the ones the memory of good pairs saved are not counted).
    unsigned long hashesChecked() const;

private:
    using Digest = std::array<unsigned char, 32>;
    Digest digestOf(const std::string& user, const std::string& password) const;

    std::map<std::string, std::string> users_;
    std::array<unsigned char, 32> key_{};
    std::string nobody_;
    mutable std::mutex mutex_;
    std::vector<Digest> good_;
    unsigned long checked_ = 0;
};

// A bcrypt hash of password with a new random salt, as basic_auth_users takes it; empty when
// the system cannot make one. cost: 2^cost rounds.
std::string bcryptHash(const std::string& password, int cost = 10);

// Equal in content, in a time that depends only on the lengths.
bool sameBytes(const std::string& a, const std::string& b);

} // namespace tessivar::service
