#include "link/modUtilities.h"

#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace tessivar {

void appendLineToFile(IFileSystem& files, IOperatorPrompt& prompt, const std::string& text,
                      const std::string& path) {
    if (!files.appendText(path, text + "\r\n"))
        prompt.tell("Error in Writing to log file: " + path + "\r");
}

bool deleteFile(IFileSystem& files, const std::string& path) {
    return files.remove(path);
}

namespace {

// Every reply decoder calls the helpers below many times per status reply, so they look at
// the reply through views instead of copying the rest of it at each step.
std::string_view withoutSpaces(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::string trimSpaces(const std::string& text) {
    return std::string(withoutSpaces(text));
}

std::string withoutEcho(const std::string& reply, const std::string& command) {
    if (command.empty())
        return reply;
    const std::size_t start = reply.find_first_not_of(" \r\n");
    if (start == std::string::npos || reply.compare(start, command.size(), command) != 0)
        return reply;
    std::size_t end = start + command.size();
    if (end < reply.size() && reply[end] != '\r' && reply[end] != '\n')
        return reply; // the command's text begins a longer line: that line is the answer
    if (end < reply.size() && reply[end] == '\r')
        ++end;
    if (end < reply.size() && reply[end] == '\n')
        ++end;
    return reply.substr(end);
}

std::int32_t parseHexValue(const std::string& text) {
    std::string_view rest = text;
    if (std::size_t prefix = rest.find("0x"); prefix != std::string_view::npos)
        rest = rest.substr(prefix + 2);
    rest = withoutSpaces(rest);
    constexpr std::int64_t kMax = 0x7FFFFFFF;
    std::int64_t value = 0;
    for (char c : rest) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + digit;
        if (value > kMax)
            value = kMax; // saturate; further digits keep it there
    }
    return static_cast<std::int32_t>(value);
}

namespace {

// Where key first stands in text, as std::string_view::find answers. The decoders look up a
// dozen short keys in every status reply, most of them sharing their first letter ("OD1" to
// "OD10"): a candidate is let through to the full compare only when its last letter matches
// as well.
std::size_t findKey(std::string_view text, std::string_view key) {
    const std::size_t n = key.size();
    if (n == 0)
        return 0;
    if (n > text.size())
        return std::string_view::npos;
    const char* const data = text.data();
    const char* const lastStart = data + (text.size() - n);
    for (const char* at = data; at <= lastStart; ++at) {
        at = static_cast<const char*>(
            std::memchr(at, key[0], static_cast<std::size_t>(lastStart - at) + 1));
        if (at == nullptr)
            break;
        if (at[n - 1] == key[n - 1] && std::memcmp(at + 1, key.data() + 1, n - 1) == 0)
            return static_cast<std::size_t>(at - data);
    }
    return std::string_view::npos;
}

} // namespace

std::string findKeyValue(std::string_view key, const std::string& reply) {
    const std::string_view text(reply);
    const std::size_t at = findKey(text, key);
    if (at == std::string_view::npos)
        return {};
    const std::size_t from = at + key.size() + 1;
    if (from >= text.size())
        return {};
    const std::size_t equals = text.find('=', from);
    if (equals == std::string_view::npos)
        return {};
    // The value starts after the spaces that follow "=" and ends at the first space or CR; the
    // spaces that end the reply end nothing, so a value running into them has no end.
    const std::size_t first = text.find_first_not_of(' ', equals + 1);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    for (std::size_t i = first; i <= last; ++i)
        if (text[i] == ' ' || text[i] == '\r')
            return std::string(text.substr(first, i - first));
    return {};
}

std::vector<std::string> splitCommaList(std::string& text) {
    std::vector<std::string> fields;
    std::size_t comma;
    while ((comma = text.find(',')) != std::string::npos) {
        fields.push_back(trimSpaces(text.substr(0, comma)));
        text = trimSpaces(text.substr(comma + 1));
    }
    fields.push_back(text);
    return fields;
}

bool isAllDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string trimNonPrintable(const std::string& text) {
    auto printable = [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 126;
    };
    std::size_t first = 0;
    while (first < text.size() && !printable(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && !printable(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::optional<double> leadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t digitsEnd = i;
    bool intDigits = i > digitsStart;
    bool fracDigits = false;
    if (i < text.size() && text[i] == '.') {
        std::size_t f = i + 1;
        while (f < text.size() && std::isdigit(static_cast<unsigned char>(text[f])))
            ++f;
        fracDigits = f > i + 1;
        if (fracDigits || intDigits)
            i = f;
    }
    if (!intDigits && !fracDigits)
        return std::nullopt;
    // from_chars takes "." for the decimal point whatever the user's locale says; the C
    // library's readers follow the locale and read "2.6" as 2 where the decimal point is ",".
    const bool negative = text[start] == '-';
    double value = 0;
    const auto read = std::from_chars(text.data() + (negative ? start : digitsStart),
                                      text.data() + i, value, std::chars_format::fixed);
    if (read.ec == std::errc::result_out_of_range) {
        // More digits than a double holds: infinity when the whole part is not zero, zero
        // when only the fraction's far digits are.
        const bool large = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(digitsStart),
                                       text.begin() + static_cast<std::ptrdiff_t>(digitsEnd),
                                       [](char c) { return c != '0'; });
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    }
    return value;
}

} // namespace tessivar
