#pragma once
// The frames an operator watches in one console, kept in the settings store (section
// "Frames") so that the next start offers them again, and where each frame's own settings
// live. The first frame keeps its connection and logging settings where a console of one
// frame always kept them (section "Parms"); every frame added beside it keeps them in a scope
// of its own ("Frame 2/Parms"), so the connection dialog of one frame never changes
// another's. A console that never watched more than its one frame writes no list at all.

#include "common/SettingsStore.h"
#include "link/ComSelect.h"

#include <string>
#include <vector>

namespace tessivar {

struct SavedFrame {
    // The frame's label, as the tree's root and the windows' titles name it.
    std::string label;
    // Where its settings live: empty for the first frame's ("Parms"), "Frame N" otherwise.
    std::string scope;
    bool operator==(const SavedFrame&) const = default;
};

class FrameList {
public:
    static constexpr const char* kSection = "Frames";

    explicit FrameList(ISettingsStore& store) : store_(store) {}

    // The frames as last written, in the order they were opened. An entry with no label or
    // a scope that is not the store's own kind is skipped, as a hand-edited file may hold.
    std::vector<SavedFrame> read() const;
    // One frame in its usual place is what a console of one frame is: the list goes from the
    // store, so the next start is the usual one.
    void write(const std::vector<SavedFrame>& frames);

    // Whether the next start offers the list rather than the connection dialog of one frame.
    static bool worthOffering(const std::vector<SavedFrame>& frames);
    // A scope no frame of the list uses: "Frame 2", "Frame 3", ...
    static std::string freeScope(const std::vector<SavedFrame>& frames);

private:
    ISettingsStore& store_;
};

// The label a frame has until the operator names it: the Telnet address (with its port
// when that is not 23) or the serial port ("COM3").
std::string defaultFrameLabel(const ComSelectFields& fields);

// A frame's view of the settings store: the sections that are one frame's ("Parms", "Matrix")
// are read and written under its scope; the rest (names, protected outputs, alert mode,
// ports, folders) are the console's and shared. An empty scope is the store itself.
class ScopedSettingsStore : public ISettingsStore {
public:
    ScopedSettingsStore(ISettingsStore& store, std::string scope)
        : store_(store), scope_(std::move(scope)) {}

    std::optional<std::string> read(const std::string& section, const std::string& key) override {
        return store_.read(scoped(section), key);
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override {
        store_.write(scoped(section), key, value);
    }
    void remove(const std::string& section, const std::string& key) override {
        store_.remove(scoped(section), key);
    }
    std::vector<std::string> keys(const std::string& section) override {
        return store_.keys(scoped(section));
    }
    const std::string& scope() const { return scope_; }
    // The section under which this store keeps what it is given as section.
    std::string scoped(const std::string& section) const;

private:
    ISettingsStore& store_;
    std::string scope_;
};

} // namespace tessivar
