/*
 * Reads and writes port name tables as CSV, checks each name, derives the frame key a connection
 * is filed under, and holds the current frame's input and output names. parseNamesCsv splits lines
 * into records with splitRecord, checks numbers with portNumber and names with nameProblem, and
 * stops at the first bad line. formatNamesCsv writes text that parseNamesCsv reads back. PortNames
 * loads both tables in setFrame and writes a table back after each change, but only once a frame
 * is set. It notifies changed after every change.
 */
#include "switching/PortNames.h"

#include "common/FileSystem.h"
#include "common/SettingsStore.h"
#include "link/ComSelect.h"
#include "link/clsConnectionData.h"

#include <cctype>
#include <utility>
#include <vector>

namespace tessivar {

namespace {

// Code points of a UTF-8 text, or nothing when it is not UTF-8 (overlong forms, surrogates
// and values beyond U+10FFFF included).
std::optional<std::size_t> utf8Length(const std::string& text) {
    // count is increased once for each sequence the loop consumes, so it counts code points, not
    // bytes.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Lead bytes 0xC0 and 0xC1 fall to the else branch, because every two-byte form that
            // starts with them is overlong.
            extra = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            value = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // For a lead of 3 continuation bytes at i = 5, at least 9 bytes are needed, so the test
        // refuses any text with size 8 or less.
        if (i + extra >= text.size())
            return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong three- and four-byte forms are caught only after the value is decoded, because
        // their lead bytes are also valid leads for shorter values.
        const bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
        if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return std::nullopt;
        i += extra + 1;
    }
    return count;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; other whitespace stays in the field.
std::string trimBlanks(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// One CSV record of one line: its fields, or why it cannot be read.
struct Record {
    std::vector<std::string> fields;
    std::string problem;
};

// The line ` 7 , "A, ""B""" ` gives the fields "7" and `A, "B"`. A field is quoted only when its
// first non-blank character is a quote, and blanks around a quoted field are dropped.
Record splitRecord(const std::string& line) {
    Record record;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (!closed) {
                record.problem = "a quote is not closed";
                return record;
            }
            while (i < line.size() && isBlank(line[i]))
                ++i;
            // After the closing quote only blanks may come before the next comma or the end of the
            // line.
            if (i < line.size() && line[i] != ',') {
                record.problem = "there is text after a closing quote";
                return record;
            }
        } else {
            // An unquoted field runs to the next comma, so it can never hold a comma, and its
            // blanks are trimmed at both ends.
            const std::size_t comma = line.find(',', i);
            field = trimBlanks(
                line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
            i = comma == std::string::npos ? line.size() : comma;
        }
        record.fields.push_back(std::move(field));
        // A trailing comma makes one more empty field: "5," gives "5" and "".
        if (i >= line.size())
            return record;
        ++i; // the comma
    }
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The test ignores case, so "Number,Name" is also a header; only the first non-blank line of a
// file is tested.
bool isHeader(const Record& record) {
    return record.problem.empty() && !record.fields.empty() && lower(record.fields[0]) == "number";
}

// The number of a record, or why it is none.
std::optional<std::int16_t> portNumber(const std::string& field, PortKind kind,
                                       std::int16_t highest, std::string& problem) {
    const std::string noun = portNoun(kind);
    bool digits = !field.empty();
    for (char c : field)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) {
        problem = "\"" + field + "\" is not an " + noun + " number";
        return std::nullopt;
    }
    // Leading zeros are dropped before the length check, so "0042" reads as 42 and "000" as 0,
    // which is out of range.
    std::size_t start = field.find_first_not_of('0');
    const std::string significant = start == std::string::npos ? "0" : field.substr(start);
    // More than six significant digits is out of range whatever highest is, and stol never sees a
    // string long enough to overflow.
    const long value = significant.size() > 6 ? 1'000'000 : std::stol(significant);
    if (value < 1 || value > highest) {
        problem = noun + " " + significant + " is outside 1 to " + std::to_string(highest);
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// A name is quoted when it holds a comma or a quote, or when it starts or ends with a blank that
// trimming on reading would otherwise remove.
bool needsQuotes(const std::string& name) {
    if (name.empty())
        return false;
    return name.find_first_of(",\"") != std::string::npos || isBlank(name.front()) ||
           isBlank(name.back());
}

} // namespace

const char* portNoun(PortKind kind) {
    return kind == PortKind::Input ? "input" : "output";
}

std::optional<std::string> nameProblem(const std::string& name) {
    const auto length = utf8Length(name);
    if (!length)
        return "the name is not UTF-8 text";
    // Each byte is tested on its own; bytes of multi-byte sequences are 0x80 or above, so only
    // ASCII control characters and DEL are caught.
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return "the name holds a control character";
    }
    // The limit is counted in code points, so 64 accented letters pass even though they take 128
    // bytes.
    if (*length > kMaxNameLength)
        return "the name is longer than " + std::to_string(kMaxNameLength) + " characters";
    return std::nullopt;
}

NamesCsv parseNamesCsv(const std::string& text, PortKind kind, std::int16_t highest) {
    NamesCsv result;
    std::string body = text;
    // A UTF-8 byte order mark at the very start is dropped before any line is read.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0)
        body.erase(0, 3);
    std::map<std::int16_t, int> seenOn;
    bool first = true;
    int lineNumber = 0;
    // Every failure clears the names already read, so the result never holds part of a file.
    auto fail = [&](std::string message) {
        result.names.clear();
        result.error = NamesCsvError{lineNumber, std::move(message)};
        return result;
    };
    for (const std::string& line : splitLines(body)) {
        ++lineNumber;
        // Blank lines are skipped but still counted, so error line numbers match the file as it is
        // shown.
        if (trimBlanks(line).empty())
            continue;
        const Record record = splitRecord(line);
        // The header is recognised only on the first non-blank line; a later "number,name" fails
        // as a bad number.
        if (first && isHeader(record)) {
            first = false;
            continue;
        }
        first = false;
        if (!record.problem.empty())
            return fail(record.problem);
        if (record.fields.size() < 2)
            return fail("a number and a name are needed");
        if (record.fields.size() > 2)
            return fail(std::to_string(record.fields.size()) +
                        " fields, not 2: a name holding a comma must be in quotes");
        std::string problem;
        const auto number = portNumber(record.fields[0], kind, highest, problem);
        if (!number)
            return fail(problem);
        // A number named twice is refused even when one of the names is empty.
        if (auto earlier = seenOn.find(*number); earlier != seenOn.end())
            return fail(std::string(portNoun(kind)) + " " + std::to_string(*number) +
                        " is named again (first on line " + std::to_string(earlier->second) + ")");
        seenOn[*number] = lineNumber;
        const std::string& name = record.fields[1];
        if (auto why = nameProblem(name))
            return fail(*why);
        // An empty name leaves the number out of the table, which matches how setName removes a
        // name.
        if (!name.empty())
            result.names[*number] = name;
    }
    return result;
}

// {3: "CAM 3", 7: "a,b"} gives "number,name", "3,CAM 3" and "7,\"a,b\"", each line ended by CR LF.
// Quotes inside a quoted name are doubled.
std::string formatNamesCsv(const NameTable& names) {
    std::string text = "number,name\r\n";
    for (const auto& [number, name] : names) {
        text += std::to_string(number) + ",";
        if (needsQuotes(name)) {
            text += '"';
            for (char c : name) {
                if (c == '"')
                    text += '"';
                text += c;
            }
            text += '"';
        } else {
            text += name;
        }
        text += "\r\n";
    }
    return text;
}

std::string frameKeyOf(const clsConnectionData& connection) {
    // A Telnet address is normalised with dottedDecimal when that works; otherwise the text is
    // used as typed.
    if (connection.ConnectionType() == "Telnet")
        return dottedDecimal(connection.TelnetAddress()).value_or(connection.TelnetAddress());
    return "COM" + std::to_string(connection.ComPort());
}

std::string frameKeyOf(const ComSelectFields& fields) {
    if (fields.kind == LinkKind::Remote) {
        const auto checked = checkTelnetFields(fields.telnetPort, fields.address, fields.password);
        std::string address;
        // When the fields do not check, the address parts are joined with dots as typed, so the
        // key still matches what frameKeyOf gives for the connection.
        if (checked.value) {
            address = checked.value->address;
        } else {
            for (const std::string& part : fields.address)
                address += (address.empty() ? "" : ".") + part;
        }
        return dottedDecimal(address).value_or(address);
    }
    const auto checked = checkSerialFields(fields.comPort);
    // When the COM port field checks, the key uses the parsed port number, which matches the
    // connection's "COM" key; otherwise the raw field text is used.
    return "COM" + (checked.value ? std::to_string(checked.value->comPort) : fields.comPort);
}

void PortNames::setFrame(const std::string& frameKey) {
    frame_ = frameKey;
    for (PortKind kind : {PortKind::Input, PortKind::Output}) {
        // Both tables are cleared first, so an empty frame key or an unreadable stored table
        // leaves that kind with no names.
        table(kind).clear();
        if (frame_.empty())
            continue;
        // A stored table that no longer reads (edited by hand) is left alone and unused.
        const NamesCsv stored = parseNamesCsv(store_.get(kSection, key(kind), ""), kind, 32767);
        if (!stored.error)
            table(kind) = stored.names;
    }
    changed.notify();
}

const std::string& PortNames::name(PortKind kind, int number) const {
    static const std::string none;
    const NameTable& t = table(kind);
    // The range test runs before the cast to int16, so numbers outside 1..32767 get the shared
    // empty name and never wrap.
    if (number < 1 || number > 32767)
        return none;
    const auto it = t.find(static_cast<std::int16_t>(number));
    return it == t.end() ? none : it->second;
}

std::string PortNames::labelled(PortKind kind, int number) const {
    const std::string& n = name(kind, number);
    return n.empty() ? std::to_string(number) : std::to_string(number) + " " + n;
}

std::optional<std::string> PortNames::setName(PortKind kind, std::int16_t number,
                                              const std::string& name) {
    // Only the lower bound is tested here, because an int16 number cannot exceed 32767.
    if (number < 1)
        return std::string("there is no ") + portNoun(kind) + " " + std::to_string(number);
    if (auto why = nameProblem(name))
        return why;
    // An empty name erases the entry, so the table keeps holding only named ports.
    if (name.empty())
        table(kind).erase(number);
    else
        table(kind)[number] = name;
    store(kind);
    changed.notify();
    return std::nullopt;
}

void PortNames::replaceAll(PortKind kind, NameTable names) {
    table(kind) = std::move(names);
    store(kind);
    changed.notify();
}

std::string PortNames::key(PortKind kind) const {
    return frame_ + (kind == PortKind::Input ? "/Inputs" : "/Outputs");
}

// With no frame set, changes stay in memory and nothing is written.
void PortNames::store(PortKind kind) {
    if (!frame_.empty())
        store_.write(kSection, key(kind), formatNamesCsv(table(kind)));
}

} // namespace tessivar
