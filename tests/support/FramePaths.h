#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tessivar::testing {

// A frame description shipped in sim/frames. The build names the source tree: __FILE__ may
// be a relative path (a compiler cache rewrites it), which would depend on where tests run.
inline std::string framePath(const std::string& name) {
    return (std::filesystem::path(TESSIVAR_SOURCE_DIR) / "sim" / "frames" / name).string();
}

// The text of a frame description shipped in sim/frames.
inline std::string frameDescription(const std::string& name) {
    std::ifstream in(framePath(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + framePath(name));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tessivar::testing
