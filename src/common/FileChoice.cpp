#include "common/FileChoice.h"

#include "common/SettingsStore.h"

namespace tessivar {

namespace {

// The folder part of a path: everything before its last "/", "/" itself for a file at the
// root, nothing for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string lastFolder(ISettingsStore& store, const std::string& kind,
                       const std::string& fallback) {
    const std::string folder = store.get(kFoldersSection, kind, "");
    return folder.empty() ? fallback : folder;
}

void rememberFolder(ISettingsStore& store, const std::string& kind, const std::string& path) {
    const std::string folder = folderOf(path);
    if (!folder.empty())
        store.write(kFoldersSection, kind, folder);
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;
    // A leading dot names a hidden file, not an extension.
    if (name.find('.', 1) != std::string::npos)
        return path;
    return path + extension;
}

} // namespace tessivar
