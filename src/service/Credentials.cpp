#include "service/Credentials.h"

#include <crypt.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <algorithm>
#include <memory>

namespace tessivar::service {

namespace {

// Remembered good pairs; a scraper or two per monitor use one or two.
constexpr std::size_t kGoodPairsKept = 16;

std::string cryptWith(const std::string& password, const std::string& setting) {
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(password.c_str(), setting.c_str(), data.get(), sizeof *data);
    // A failed crypt writes a text starting with "*", which no stored hash starts with.
    return out != nullptr ? std::string(out) : std::string("*");
}

} // namespace

bool sameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

BasicAuthCheck::BasicAuthCheck(std::map<std::string, std::string> users)
    : users_(std::move(users)) {
    gnutls_rnd(GNUTLS_RND_KEY, key_.data(), key_.size());
    // What a user name that is not configured is checked against, so that it costs what a
    // known one costs: a hash as dear as the dearest configured, of a password nobody has.
    int cost = 4;
    for (const auto& [user, hash] : users_)
        if (hash.size() > 6)
            cost = std::max(cost, (hash[4] - '0') * 10 + (hash[5] - '0'));
    if (!users_.empty())
        nobody_ = bcryptHash(std::string(reinterpret_cast<const char*>(key_.data()), 16), cost);
}

BasicAuthCheck::Digest BasicAuthCheck::digestOf(const std::string& user,
                                                const std::string& password) const {
    // The name's length first: "ab"+"c" and "a"+"bc" are different pairs.
    std::string text = std::to_string(user.size()) + ":" + user + password;
    Digest digest{};
    gnutls_hmac_fast(GNUTLS_MAC_SHA256, key_.data(), key_.size(), text.data(), text.size(),
                     digest.data());
    return digest;
}

bool BasicAuthCheck::allows(const std::string& user, const std::string& password) {
    const Digest digest = digestOf(user, password);
    const auto same = [](const Digest& a, const Digest& b) {
        unsigned char differ = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            differ |= static_cast<unsigned char>(a[i] ^ b[i]);
        return differ == 0;
    };
    {
        std::lock_guard lock(mutex_);
        bool found = false;
        for (const Digest& known : good_)
            found |= same(known, digest);
        if (found)
            return true;
        ++checked_;
    }
    const auto entry = users_.find(user);
    const std::string& hash = entry != users_.end() ? entry->second : nobody_;
    const bool good = sameBytes(cryptWith(password, hash), hash) && entry != users_.end();
    if (good) {
        std::lock_guard lock(mutex_);
        if (good_.size() >= kGoodPairsKept)
            good_.erase(good_.begin());
        good_.push_back(digest);
    }
    return good;
}

unsigned long BasicAuthCheck::hashesChecked() const {
    std::lock_guard lock(mutex_);
    return checked_;
}

std::string bcryptHash(const std::string& password, int cost) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), nullptr, 0, setting,
                         sizeof setting) == nullptr)
        return {};
    const std::string hash = cryptWith(password, setting);
    return hash.empty() || hash[0] == '*' ? std::string() : hash;
}

} // namespace tessivar::service
