#include "link/FrameList.h"

#include "link/clsConnectionData.h"

#include <set>

namespace tessivar {

namespace {

constexpr const char* kCountKey = "Count";
constexpr const char* kScopePrefix = "Frame ";
// Sections that belong to one frame: its connection and logging, its output monitor's size.
const std::set<std::string> kFrameSections = {clsConnectionData::kSection, "Matrix"};

// "Frame N" with N a number of 2 or more, written without leading zeros.
bool isScope(const std::string& scope) {
    const std::string prefix = kScopePrefix;
    if (scope.rfind(prefix, 0) != 0 || scope.size() == prefix.size())
        return false;
    const std::string number = scope.substr(prefix.size());
    if (number[0] == '0' || number.size() > 4)
        return false;
    for (char c : number)
        if (c < '0' || c > '9')
            return false;
    return std::stoi(number) >= 2;
}

std::string entryKey(std::size_t index, const char* what) {
    return std::to_string(index + 1) + "/" + what;
}

} // namespace

std::vector<SavedFrame> FrameList::read() const {
    std::vector<SavedFrame> frames;
    const auto count = storedNumber(store_.get(kSection, kCountKey, "0"), 0, 64);
    std::set<std::string> scopes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count.value_or(0)); ++i) {
        SavedFrame f;
        f.label = store_.get(kSection, entryKey(i, "Label"), "");
        f.scope = store_.get(kSection, entryKey(i, "Scope"), "");
        if (f.label.empty() || (!f.scope.empty() && !isScope(f.scope)))
            continue;
        // Two entries of one scope would share one frame's connection.
        if (!scopes.insert(f.scope).second)
            continue;
        frames.push_back(std::move(f));
    }
    return frames;
}

void FrameList::write(const std::vector<SavedFrame>& frames) {
    const bool usual = frames.empty() || (frames.size() == 1 && frames.front().scope.empty());
    // Entries of a longer list written before go, so the section holds this list alone.
    for (const std::string& key : store_.keys(kSection))
        store_.remove(kSection, key);
    // An operator who never watched more than one frame finds nothing of this in the file.
    if (usual)
        return;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        store_.write(kSection, entryKey(i, "Label"), frames[i].label);
        store_.write(kSection, entryKey(i, "Scope"), frames[i].scope);
    }
    store_.write(kSection, kCountKey, std::to_string(frames.size()));
}

bool FrameList::worthOffering(const std::vector<SavedFrame>& frames) {
    return frames.size() > 1 || (frames.size() == 1 && !frames.front().scope.empty());
}

std::string FrameList::freeScope(const std::vector<SavedFrame>& frames) {
    std::set<std::string> used;
    for (const SavedFrame& f : frames)
        used.insert(f.scope);
    for (int n = 2;; ++n) {
        std::string scope = kScopePrefix + std::to_string(n);
        if (!used.count(scope))
            return scope;
    }
}

std::string defaultFrameLabel(const ComSelectFields& fields) {
    if (fields.kind == LinkKind::Local) {
        const auto checked = checkSerialFields(fields.comPort);
        return "COM" + (checked.value ? std::to_string(checked.value->comPort) : fields.comPort);
    }
    const auto checked = checkTelnetFields(fields.telnetPort, fields.address, fields.password);
    std::string address;
    if (checked.value) {
        address = dottedDecimal(checked.value->address).value_or(checked.value->address);
    } else {
        for (const std::string& part : fields.address)
            address += (address.empty() ? "" : ".") + part;
    }
    if (checked.value && checked.value->port != 23)
        address += ":" + std::to_string(checked.value->port);
    return address;
}

std::string ScopedSettingsStore::scoped(const std::string& section) const {
    if (scope_.empty() || !kFrameSections.count(section))
        return section;
    return scope_ + "/" + section;
}

} // namespace tessivar
