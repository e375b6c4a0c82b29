/*
 * Chooses where file dialogs start and what they offer. startFolder reads the folder last used for
 * a kind from the settings store and falls back to the user's folders; rememberFolder writes the
 * folder back after a choice. suggestedFileName builds a lower-case, hyphenated name stamped to
 * the minute, and withDefaultExtension adds an extension to a name that has none.
 */
#include "common/FileChoice.h"

#include "common/SettingsStore.h"

#include <cstdio>

namespace tessivar {

namespace {

// The folder part of a path: everything before its last "/", "/" itself for a file at the
// root, nothing for a bare name.
std::string folderOf(const std::string& path) {
    // Only "/" counts as a separator here.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string startFolder(ISettingsStore& store, const std::string& kind, const UserFolders& user,
                        const FolderCheck& isFolder) {
    // A stored value that is empty or no longer a folder falls through to documents, then to home,
    // which is returned without a check.
    const std::string last = store.get(kFoldersSection, kind, "");
    if (!last.empty() && isFolder(last))
        return last;
    if (!user.documents.empty() && isFolder(user.documents))
        return user.documents;
    return user.home;
}

std::string suggestedFileName(const std::string& what, const LocalDateTime& at,
                              const std::string& extension) {
    std::string name;
    bool gap = false;
    for (const char c : what) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept as they are, so UTF-8 letters survive.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || u >= 0x80) {
            // A hyphen goes in only between kept characters, so " Trend  Output-3 " gives
            // "trend-output-3" with no leading, trailing or doubled hyphen.
            name += gap && !name.empty() ? "-" : "";
            name += c;
            gap = false;
        } else if (c >= 'A' && c <= 'Z') {
            name += gap && !name.empty() ? "-" : "";
            name += static_cast<char>(c - 'A' + 'a');
            gap = false;
        } else {
            gap = true; // spaces, hyphens, slashes and the like separate words
        }
    }
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d-%02d%02d", at.year, at.month, at.day, at.hour,
                  at.minute);
    // A description with nothing kept gives just the time stamp and the extension.
    return (name.empty() ? std::string() : name + "-") + when + extension;
}

void rememberFolder(ISettingsStore& store, const std::string& kind, const std::string& path) {
    const std::string folder = folderOf(path);
    // A bare name has no folder, so the stored one is left unchanged.
    if (!folder.empty())
        store.write(kFoldersSection, kind, folder);
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" has no file name and is returned unchanged.
    if (name.empty())
        return path;
    // A leading dot names a hidden file, not an extension.
    if (name.find('.', 1) != std::string::npos)
        return path;
    return path + extension;
}

} // namespace tessivar
