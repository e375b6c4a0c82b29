// Basic auth against bcrypt hashes: the right pair is let in, anything else is not, a good
// pair is remembered so a scraper costs one bcrypt, not one a scrape, and nothing else is.

#include "service/Credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

using service::BasicAuthCheck;

TEST(Credentials, AHashIsBcryptOfThePasswordWithItsOwnSalt) {
    const std::string first = service::bcryptHash("secret", 4);
    const std::string second = service::bcryptHash("secret", 4);
    ASSERT_EQ(first.size(), 60U) << first;
    EXPECT_EQ(first.substr(0, 7), "$2b$04$");
    EXPECT_NE(first, second) << "the same salt twice";
    BasicAuthCheck check({{"a", first}, {"b", second}});
    EXPECT_TRUE(check.allows("a", "secret"));
    EXPECT_TRUE(check.allows("b", "secret"));
}

TEST(Credentials, OnlyTheRightUserWithTheRightPasswordIsLetIn) {
    BasicAuthCheck check({{"prometheus", service::bcryptHash("scrape me", 4)},
                          {"grafana", service::bcryptHash("look at me", 4)}});
    const struct {
        const char* user;
        const char* password;
        bool allowed;
    } cases[] = {
        {"prometheus", "scrape me", true},
        {"grafana", "look at me", true},
        {"prometheus", "look at me", false}, // another user's password
        {"prometheus", "scrape m", false},
        {"prometheus", "scrape me ", false},
        {"prometheus", "", false},
        {"Prometheus", "scrape me", false},
        {"nobody", "scrape me", false},
        {"", "", false},
        // The remembered pair is of this user and this password, not of their joined text.
        {"prometheu", "sscrape me", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check.allows(c.user, c.password), c.allowed) << c.user << ":" << c.password;
    // Asked again, the answers stand (now with pairs remembered).
    for (const auto& c : cases)
        EXPECT_EQ(check.allows(c.user, c.password), c.allowed) << c.user << ":" << c.password;
}

TEST(Credentials, AGoodPairCostsOneBcryptAndABadOneEveryTime) {
    BasicAuthCheck check({{"prometheus", service::bcryptHash("scrape me", 4)}});
    for (int scrape = 0; scrape < 5; ++scrape)
        EXPECT_TRUE(check.allows("prometheus", "scrape me"));
    EXPECT_EQ(check.hashesChecked(), 1UL);
    for (int guess = 0; guess < 3; ++guess)
        EXPECT_FALSE(check.allows("prometheus", "guess"));
    EXPECT_EQ(check.hashesChecked(), 4UL);
    // A name that is not configured costs a bcrypt too.
    EXPECT_FALSE(check.allows("nobody", "guess"));
    EXPECT_EQ(check.hashesChecked(), 5UL);
}

TEST(Credentials, BytesAreComparedWhole) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"", "", true},        {"abc", "abc", true},
        {"abc", "abd", false}, {"abc", "xbc", false},
        {"abc", "ab", false},  {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service::sameBytes(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
} // namespace tessivar
