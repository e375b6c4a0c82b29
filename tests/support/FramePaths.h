#pragma once

#include <filesystem>
#include <string>

namespace tessivar::testing {

// A frame description shipped in sim/frames. The build names the source tree: __FILE__ may
// be a relative path (a compiler cache rewrites it), which would depend on where tests run.
inline std::string framePath(const std::string& name) {
    return (std::filesystem::path(TESSIVAR_SOURCE_DIR) / "sim" / "frames" / name).string();
}

} // namespace tessivar::testing
