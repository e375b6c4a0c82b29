#pragma once
// Which frames the monitor watches and with what settings, as its command line names them:
//
//   --demo                   one frame, the simulated one (with one --config: its settings)
//   --config F --connect L   one frame: F's settings, the link L (the one-frame spelling)
//   otherwise                each --connect, each --config FILE and each *.conf of
//                            --config-dir DIR is a frame of its own; a --connect frame reads
//                            its access code and log keys from the user's stored settings
//   nothing                  one frame: the user's stored settings
//
// A frame's name is, first to last: --frame (one frame only), NAME= before its link, the
// [Monitor] Frame key of its file, the file's name without ".conf" in a folder, the link as an
// engineer names it ("10.20.30.40:23", "serial:1"). Names are unique.
//
// A file's settings are read once, when the frames are read (at the start and at each
// reload), and the frame's engine reads that copy: a file edited meanwhile changes nothing
// until the next reload, and a reload tells a frame whose settings changed from one that
// stayed as it was.

#include "common/SettingsStore.h"
#include "link/ComSelect.h"
#include "link/FrameArguments.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivar::service {

// A settings file's values by section and key.
using SettingsValues = std::map<std::pair<std::string, std::string>, std::string>;

// An INI file in the console's settings format; the reason it cannot be read.
Checked<SettingsValues> readSettingsFile(const std::string& path);

struct FrameDefinition {
    std::string name;
    // Where it is defined, for messages: the settings file, "--connect TEXT", "--demo", or
    // "the stored settings".
    std::string source;
    // Its settings file, when it has one.
    std::string file;
    // What the file said (empty without a file).
    SettingsValues values;
    // What the engine reads beneath its own writes: the file's values, or the user's store.
    std::shared_ptr<ISettingsStore> settings;
    // The link named on the command line, over the one in the settings.
    std::optional<ConnectTarget> link;

    // The same frame watched the same way: name, link and settings, the endpoint's keys
    // (which a reload does not move) left aside.
    bool sameAs(const FrameDefinition& other) const;
};

struct FrameSources {
    // --connect as given, in order.
    std::vector<std::string> connect;
    std::vector<std::string> configFiles;
    std::optional<std::string> configDir;
    std::optional<std::string> frame;
    bool demo = false;
    // The demo's link, once its simulator listens.
    std::optional<ConnectTarget> demoLink;
    // The user's own settings (the console's store), for the frames that read them.
    std::shared_ptr<ISettingsStore> stored;
};

// The frames, or the reason they cannot be watched (a file or folder that cannot be read,
// two frames of one name, options that do not go together).
Checked<std::vector<FrameDefinition>> readFrames(const FrameSources& sources);

// Whether frames may come and go at a reload, or more than one be watched: each frame then
// keeps its log files in a folder of its own.
bool watchesSeveral(const FrameSources& sources);

// The endpoint's keys ([Monitor] Listen, WebConfig) as the frames' settings give them: one
// endpoint serves every frame, so the frames that name one must name the same. A relative
// WebConfig is read beside its file.
struct EndpointKeys {
    std::optional<std::string> listen;
    std::optional<std::string> webConfig;
};
Checked<EndpointKeys> endpointKeys(const std::vector<FrameDefinition>& frames);

// A frame's name as a folder's name: letters, digits, '.', '-' and '_' kept, anything else '-'.
std::string folderNameOf(const std::string& frame);

} // namespace tessivar::service
