#pragma once
// Names of the frame's inputs and outputs ("CAM 3", "MON WALL 2"), kept in the settings store
// per frame controller address, so one workstation can serve several frames. Windows show a
// name beside the number; with no names they show the number alone, as they always did.
//
// Names travel as CSV, one "number,name" record a line, UTF-8, with an optional "number,name"
// header line. A name holding a comma or a quote is quoted ("""Main"", left"); a record of
// more than two fields is refused rather than guessed at, and so is anything else that is not
// plainly a number and a name: a file is taken whole or not at all, and the first bad line is
// reported with its line number.

#include "common/Notifier.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tessivar {

class ISettingsStore;
class clsConnectionData;
struct ComSelectFields;

enum class PortKind { Input, Output };

using NameTable = std::map<std::int16_t, std::string>;

// "input" or "output".
const char* portNoun(PortKind kind);

// The longest name taken, in characters.
inline constexpr std::size_t kMaxNameLength = 64;

// Why a name cannot be used (not UTF-8, a control character, too long), or nothing.
std::optional<std::string> nameProblem(const std::string& name);

struct NamesCsvError {
    int line = 0; // from 1
    std::string message;
};

struct NamesCsv {
    NameTable names; // only the numbers that carry a name
    std::optional<NamesCsvError> error;
};

// Reads a names file for numbers 1..highest. An empty name leaves its number without a
// name. On the first bad line the result holds the error and no names.
NamesCsv parseNamesCsv(const std::string& text, PortKind kind, std::int16_t highest);

// The header line and one record per name in number order, lines ended by CR LF; names are
// quoted when they must be.
std::string formatNamesCsv(const NameTable& names);

// The frame a connection reaches, as names and protected outputs are filed under: the
// Telnet address ("10.20.30.40") or the serial port ("COM1").
std::string frameKeyOf(const clsConnectionData& connection);
// The same of the connection dialog's fields as the operator typed them (checked already:
// the connection was made with them).
std::string frameKeyOf(const ComSelectFields& fields);

class PortNames {
public:
    static constexpr const char* kSection = "Names";

    explicit PortNames(ISettingsStore& store) : store_(store) {}
    PortNames(const PortNames&) = delete;
    PortNames& operator=(const PortNames&) = delete;

    // The frame whose names these are; its names are read from the store.
    void setFrame(const std::string& frameKey);
    const std::string& frame() const { return frame_; }

    // The port's name, empty when it has none.
    const std::string& name(PortKind kind, int number) const;
    // The number with its name after it ("5 CAM 3"), or the number alone.
    std::string labelled(PortKind kind, int number) const;
    const NameTable& all(PortKind kind) const { return table(kind); }
    bool any() const { return !inputs_.empty() || !outputs_.empty(); }

    // Names one port (an empty name removes it) and stores the table; the reason when the
    // name cannot be used, and then nothing changes.
    std::optional<std::string> setName(PortKind kind, std::int16_t number, const std::string& name);
    // The whole table of one kind at once (an import) and stored.
    void replaceAll(PortKind kind, NameTable names);

    // After every change: setFrame, setName, replaceAll.
    Notifier<> changed;

private:
    NameTable& table(PortKind kind) { return kind == PortKind::Input ? inputs_ : outputs_; }
    const NameTable& table(PortKind kind) const {
        return kind == PortKind::Input ? inputs_ : outputs_;
    }
    std::string key(PortKind kind) const;
    void store(PortKind kind);

    ISettingsStore& store_;
    std::string frame_;
    NameTable inputs_;
    NameTable outputs_;
};

} // namespace tessivar
