/*
 * Keeps, in the settings store, which stored frame each connection path stands for, and counts
 * what the Names and Protected sections hold for each frame key. A path's entry under kSection
 * holds its frame's key, and an empty entry means no link. frameOf follows at most one hop, so
 * link resolves the target before writing. storedFrames gathers keys from both sections and uses
 * stored to count names and protected outputs for each key.
 */
#include "switching/FrameLinks.h"

#include "common/SettingsStore.h"
#include "switching/PortNames.h"
#include "switching/ProtectedOutputs.h"

#include <set>

namespace tessivar {

namespace {

constexpr const char* kInputsSuffix = "/Inputs";
constexpr const char* kOutputsSuffix = "/Outputs";

// The match must be strictly longer than the tail, so a key that is exactly "/Outputs" yields no
// frame with an empty key.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// plural(1, "name") gives "1 name"; plural(3, "name") gives "3 names".
std::string plural(int count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace

std::string storedFrameText(const StoredFrame& frame) {
    std::string text = frame.key + ": ";
    if (frame.protectedOutputs > 0)
        text += plural(frame.protectedOutputs, "protected output");
    if (frame.protectedOutputs > 0 && frame.names > 0)
        text += ", ";
    if (frame.names > 0)
        text += plural(frame.names, "name");
    if (frame.protectedOutputs == 0 && frame.names == 0)
        text += "nothing stored";
    return text;
}

std::string FrameLinks::frameOf(const std::string& path) const {
    const std::string linked = store_.get(kSection, path, "");
    return linked.empty() ? path : linked;
}

bool FrameLinks::isLinked(const std::string& path) const {
    return !store_.get(kSection, path, "").empty();
}

void FrameLinks::link(const std::string& path, const std::string& frame) {
    // Always to the frame itself, never to another path's link: one hop reads it.
    const std::string target = frameOf(frame);
    // Linking a path to itself stores an empty text, which isLinked and frameOf read as no link.
    // After A is linked to B, linking C to A stores B, so no chain ever forms.
    store_.write(kSection, path, target == path ? std::string() : target);
}

StoredFrame FrameLinks::stored(const std::string& key) const {
    StoredFrame frame{key, 0, 0};
    for (PortKind kind : {PortKind::Input, PortKind::Output}) {
        const std::string suffix = kind == PortKind::Input ? kInputsSuffix : kOutputsSuffix;
        // A table that no longer parses counts as zero names rather than failing the count.
        const NamesCsv names =
            parseNamesCsv(store_.get(PortNames::kSection, key + suffix, ""), kind, 32767);
        if (!names.error)
            frame.names += static_cast<int>(names.names.size());
    }
    frame.protectedOutputs =
        static_cast<int>(parseNumberList(store_.get(ProtectedOutputs::kSection, key, "")).size());
    return frame;
}

std::vector<StoredFrame> FrameLinks::storedFrames() const {
    // The set merges the Inputs and Outputs keys of a frame with its Protected key, and keeps the
    // keys sorted.
    std::set<std::string> keys;
    for (const std::string& key : store_.keys(PortNames::kSection)) {
        for (const char* suffix : {kInputsSuffix, kOutputsSuffix})
            if (endsWith(key, suffix))
                keys.insert(key.substr(0, key.size() - std::string(suffix).size()));
    }
    for (const std::string& key : store_.keys(ProtectedOutputs::kSection))
        keys.insert(key);
    std::vector<StoredFrame> frames;
    for (const std::string& key : keys) {
        StoredFrame frame = stored(key);
        // Keys whose entries are empty or unreadable are left out.
        if (frame.names > 0 || frame.protectedOutputs > 0)
            frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace tessivar
