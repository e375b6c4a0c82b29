#pragma once
// What the file dialogs start from and add: the folder (the one last used for each kind of
// file, kept in the settings store, section "Folders", the kind as key, while it exists; else
// the user's documents folder), a name that says what the file holds and when it was made,
// and the extension of the kind when the operator typed a name without one, so a scratchpad
// saved as "studio" is found again under the "*.spd" filter.

#include "common/Clock.h"

#include <functional>
#include <string>

namespace tessivar {

class ISettingsStore;

inline constexpr const char* kFoldersSection = "Folders";

// The user's own folders, as the desktop names them.
struct UserFolders {
    std::string documents; // "~/Documents", in the user's language
    std::string home;
};

// Whether a folder exists on the disk.
using FolderCheck = std::function<bool(const std::string& path)>;

// The folder the dialog for this kind of file opens in: the one last used for the kind while
// it still exists, else the documents folder, else (a server account has none) the home
// folder.
std::string startFolder(ISettingsStore& store, const std::string& kind, const UserFolders& user,
                        const FolderCheck& isFolder);
// Keeps the folder of the chosen file for the next dialog of this kind.
void rememberFolder(ISettingsStore& store, const std::string& kind, const std::string& path);

// The name a save dialog offers: what the file holds, in lower case with hyphens between its
// words, and the local time it is made, to the minute: ("Events", 13 Dec 2026 19:02, ".csv")
// gives "events-2026-12-13-1902.csv", ("trend Output 3", ...) "trend-output-3-....csv".
// Characters a file name should not carry are left out.
std::string suggestedFileName(const std::string& what, const LocalDateTime& at,
                              const std::string& extension);

// path with extension (".spd") added when its file name has none; a name that has one,
// whatever it is, is kept as typed.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

} // namespace tessivar
