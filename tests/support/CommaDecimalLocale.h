#pragma once
// The C library's locale switched to German for one test, as the console runs for an operator
// in Germany: Qt sets it from the environment when the application starts, and there the
// decimal point is ",". Restored when the test ends.

#include <clocale>
#include <cstring>
#include <string>

namespace tessivar::testing {

inline constexpr const char* kCommaDecimalLocale = "de_DE.UTF-8";

class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        const char* was = std::setlocale(LC_ALL, nullptr);
        previous_ = was ? was : "C";
        active_ = std::setlocale(LC_ALL, kCommaDecimalLocale) != nullptr &&
                  std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    // False when the machine lacks the locale: scripts/setup.sh generates it. Tests assert
    // on it, so a machine without it fails them rather than passing them untried.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace tessivar::testing
