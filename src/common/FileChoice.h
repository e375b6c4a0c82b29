#pragma once
// What the file dialogs remember and add: the folder last used for each kind of file (kept
// in the settings store, section "Folders", the kind as key), and the extension of the kind
// when the operator typed a name without one, so a scratchpad saved as "studio" is found
// again under the "*.spd" filter.

#include <string>

namespace tessivar {

class ISettingsStore;

inline constexpr const char* kFoldersSection = "Folders";

// The folder the dialog for this kind of file opens in: the one last used, or fallback when
// none was.
std::string lastFolder(ISettingsStore& store, const std::string& kind, const std::string& fallback);
// Keeps the folder of the chosen file for the next dialog of this kind.
void rememberFolder(ISettingsStore& store, const std::string& kind, const std::string& path);

// path with extension (".spd") added when its file name has none; a name that has one,
// whatever it is, is kept as typed.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

} // namespace tessivar
