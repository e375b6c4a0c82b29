#pragma once
// Which stored frame a connection reaches. Names and protected outputs are filed in the
// settings store under the path the console reached the frame by (frameKeyOf: "COM1",
// "10.20.30.40"), but one frame may be reached by several: over serial or Telnet, through its
// other controller, at a new address. The console cannot ask a frame who it is, so the
// operator says which stored frame a new path reaches, and the link is kept in the store
// (section "FrameLinks", the path's key holding the frame's): from then on that frame's
// protection is in force whichever way it is reached. Keys stored before any link was made
// keep working as they are: a path without a link is its own frame.

#include <string>
#include <vector>

namespace tessivar {

class ISettingsStore;

inline constexpr const char* kWhichFrameTitle = "Which Frame?";

// A frame with names or protected outputs in the store.
struct StoredFrame {
    std::string key;
    int names = 0; // inputs and outputs that carry a name
    int protectedOutputs = 0;
    bool operator==(const StoredFrame&) const = default;
};

// "COM7: 3 protected outputs, 12 names".
std::string storedFrameText(const StoredFrame& frame);

class FrameLinks {
public:
    static constexpr const char* kSection = "FrameLinks";

    explicit FrameLinks(ISettingsStore& store) : store_(store) {}

    // The stored frame the path reaches: the frame it is linked to, the path itself when it
    // has no link.
    std::string frameOf(const std::string& path) const;
    bool isLinked(const std::string& path) const;
    void link(const std::string& path, const std::string& frame);

    // What the store holds for one frame key.
    StoredFrame stored(const std::string& key) const;
    // Every frame with names or protected outputs stored, in the order of their keys.
    std::vector<StoredFrame> storedFrames() const;

private:
    ISettingsStore& store_;
};

} // namespace tessivar
