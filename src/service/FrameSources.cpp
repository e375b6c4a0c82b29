/*
 * Turns the command line's sources into a list of named FrameDefinitions, each with a settings
 * store: links, config files, a config folder, the demo, or the stored settings. readFrames picks
 * one of four layouts. fromFile and readSettingsFile load INI files into SettingsValues, and
 * readFrames checks at the end that every name is valid and unique. sameAs decides at a reload
 * whether a frame keeps its engine. endpointKeys gathers Listen and WebConfig across frames and
 * refuses conflicting ones, and folderNameOf makes a frame name usable as a file name. Each result
 * is a Checked: a value, or none with a message.
 */
#include "service/FrameSources.h"

#include "service/MonitorOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cctype>

#include <limits>
#include <set>

namespace tessivar::service {

namespace {

// The endpoint's keys: one endpoint serves every frame, and a reload does not move it.
bool isEndpointKey(const std::pair<std::string, std::string>& key) {
    // sameAs leaves these keys out, so a reload that changes only Listen or WebConfig keeps the
    // frame's engine.
    return key.first == kMonitorSection && (key.second == "Listen" || key.second == "WebConfig");
}

// Each frame read from a file gets its own in-memory store, filled with exactly the file's values.
std::shared_ptr<ISettingsStore> storeOf(const SettingsValues& values) {
    auto store = std::make_shared<MemorySettingsStore>();
    for (const auto& [key, value] : values)
        store->write(key.first, key.second, value);
    store->clearWrites();
    return store;
}

std::string linkName(ISettingsStore& store, const std::optional<ConnectTarget>& link) {
    return defaultFrameName(connectFields(store, link));
}

Checked<std::vector<FrameDefinition>> refuse(std::string message) {
    return {std::nullopt, std::move(message)};
}

// source and file are both the path. The name comes from [Monitor] Frame when the file gives one,
// and is otherwise left empty for the caller to fill.
Checked<FrameDefinition> fromFile(const std::string& path) {
    auto values = readSettingsFile(path);
    if (!values.value)
        return {std::nullopt, values.message};
    FrameDefinition f;
    f.source = path;
    f.file = path;
    f.values = std::move(*values.value);
    f.settings = storeOf(f.values);
    if (const auto named = f.values.find({kMonitorSection, "Frame"}); named != f.values.end())
        f.name = named->second;
    return {std::move(f), {}};
}

} // namespace

// A key without a slash falls into General: "Monitor/Listen" becomes (Monitor, Listen), and a
// top-level "Port" becomes (General, Port). Every value is kept as text.
Checked<SettingsValues> readSettingsFile(const std::string& path) {
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return {std::nullopt, "cannot read the configuration file " + path};
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {std::nullopt, path + " is not a settings file in the INI format"};
    SettingsValues values;
    for (const QString& key : settings.allKeys()) {
        const qsizetype slash = key.indexOf('/');
        const std::string section =
            slash < 0 ? std::string("General") : key.left(slash).toStdString();
        const std::string name = (slash < 0 ? key : key.mid(slash + 1)).toStdString();
        const QVariant value = settings.value(key);
        // A hand-edited value with commas ("1-8,12") is read by QSettings as a list; the
        // frame wants the text as written.
        values[{section, name}] = value.typeId() == QMetaType::QStringList
                                      ? value.toStringList().join(',').toStdString()
                                      : value.toString().toStdString();
    }
    return {std::move(values), {}};
}

// Frames built from stored settings or --connect carry no values. For them, only the name and the
// link's kind, port, address and telnet port are compared; the shared store's contents are not.
bool FrameDefinition::sameAs(const FrameDefinition& other) const {
    if (name != other.name || link.has_value() != other.link.has_value())
        return false;
    if (link &&
        (link->kind != other.link->kind || link->comPort != other.link->comPort ||
         link->address != other.link->address || link->telnetPort != other.link->telnetPort))
        return false;
    const auto without = [](const SettingsValues& all) {
        SettingsValues kept;
        for (const auto& [key, value] : all)
            if (!isEndpointKey(key))
                kept.emplace(key, value);
        return kept;
    };
    return without(values) == without(other.values);
}

// A --config-dir always counts as several. Otherwise more than one source does, except one
// --connect with one --config: two --connect give true, while one --connect with one --config
// gives false, as does a lone --connect.
bool watchesSeveral(const FrameSources& sources) {
    // One --config with one --connect is one frame: the file's settings, the link given.
    const bool oneFrame = sources.connect.size() == 1 && sources.configFiles.size() == 1;
    return sources.configDir.has_value() ||
           (sources.connect.size() + sources.configFiles.size() > 1 && !oneFrame);
}

Checked<std::vector<FrameDefinition>> readFrames(const FrameSources& sources) {
    // The links of --connect, each with its NAME= when given; --frame is applied below, once
    // it is known how many frames there are.
    FrameArguments arguments;
    arguments.connect = sources.connect;
    arguments.demo = sources.demo;
    // No limit here on how many links --connect may give.
    arguments.mostFrames = std::numeric_limits<std::size_t>::max();
    const auto chosen = chooseFrames(arguments, [](const std::string&) { return false; });
    if (!chosen.value)
        return refuse(chosen.message);
    if (sources.frame) {
        if (const auto refused = refuseFrameName(*sources.frame))
            return refuse("--frame: " + *refused);
    }

    std::vector<FrameDefinition> frames;
    // Whether --frame may name the frame over the name its file gives it.
    bool frameNamesIt = true;
    // Exactly one branch builds the list: demo, one file with one link, nothing given (the stored
    // settings), or everything else side by side.
    if (sources.demo) {
        if (sources.configDir)
            return refuse("--demo and --config-dir cannot be combined");
        if (sources.configFiles.size() > 1)
            return refuse("--demo watches one frame: give --config once at most");
        // A demo frame takes the file's settings when a file is given, otherwise an empty store.
        // It always takes the demo link, and is named demo when nothing else names it.
        FrameDefinition f;
        if (!sources.configFiles.empty()) {
            auto read = fromFile(sources.configFiles.front());
            if (!read.value)
                return refuse(read.message);
            f = std::move(*read.value);
        } else {
            f.settings = std::make_shared<MemorySettingsStore>();
        }
        f.source = "--demo";
        f.link = sources.demoLink;
        if (f.name.empty())
            f.name = "demo";
        frames.push_back(std::move(f));
    } else if (sources.configFiles.size() == 1 && chosen.value->links.size() == 1 &&
               !sources.configDir) {
        // The one-frame spelling: the file's settings with the link of the command line.
        auto read = fromFile(sources.configFiles.front());
        if (!read.value)
            return refuse(read.message);
        // The link's NAME= wins over the file's [Monitor] Frame; with neither, the name is derived
        // from the link and the file's settings.
        FrameDefinition f = std::move(*read.value);
        const FrameLink& link = chosen.value->links.front();
        f.link = link.target;
        if (!link.name.empty())
            f.name = link.name;
        if (f.name.empty())
            f.name = linkName(*f.settings, f.link);
        frames.push_back(std::move(f));
    } else if (sources.connect.empty() && sources.configFiles.empty() && !sources.configDir) {
        // With no source at all, the single frame is the stored settings themselves, named by
        // their [Monitor] Frame or else by the link they describe.
        FrameDefinition f;
        f.source = "the stored settings";
        f.settings = sources.stored;
        f.name = f.settings->get(kMonitorSection, "Frame", "");
        if (f.name.empty())
            f.name = linkName(*f.settings, std::nullopt);
        frames.push_back(std::move(f));
    } else {
        for (std::size_t i = 0; i < chosen.value->links.size(); ++i) {
            const FrameLink& link = chosen.value->links[i];
            FrameDefinition f;
            f.source = "--connect " + sources.connect[i];
            // Every --connect frame shares the one stored settings store and differs only by link
            // and name.
            f.settings = sources.stored;
            f.link = link.target;
            f.name = link.name.empty() ? linkName(*f.settings, f.link) : link.name;
            frames.push_back(std::move(f));
        }
        for (const std::string& path : sources.configFiles) {
            auto read = fromFile(path);
            if (!read.value)
                return refuse(read.message);
            if (read.value->name.empty())
                read.value->name = linkName(*read.value->settings, std::nullopt);
            frames.push_back(std::move(*read.value));
        }
        if (sources.configDir) {
            // Folder frames are named by their files, so a --frame given with a folder is refused
            // below.
            frameNamesIt = false;
            const QString folder = QString::fromStdString(*sources.configDir);
            const QFileInfo info(folder);
            if (!info.isDir() || !info.isReadable() || !info.isExecutable())
                return refuse("cannot read the configuration folder " + *sources.configDir);
            const QDir dir(folder);
            // Only regular files ending in .conf are read, in name order. An unnamed one takes its
            // file name up to the last dot: "studio-a.conf" gives studio-a, and "a.b.conf" gives
            // a.b.
            for (const QFileInfo& entry :
                 dir.entryInfoList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name)) {
                auto read = fromFile(entry.filePath().toStdString());
                if (!read.value)
                    return refuse(read.message);
                if (read.value->name.empty())
                    read.value->name = entry.completeBaseName().toStdString();
                frames.push_back(std::move(*read.value));
            }
        }
    }

    if (sources.frame) {
        if (!frameNamesIt)
            return refuse("--frame names one frame; the frames of --config-dir are named by "
                          "their files (or their [Monitor] Frame)");
        // Past this check a single frame remains, from any branch. --frame renames it, unless
        // --connect already gave it a different NAME=.
        if (frames.size() != 1)
            return refuse("--frame names one frame; name each of several as --connect "
                          "NAME=LINK or by [Monitor] Frame in its file");
        const auto& links = chosen.value->links;
        if (links.size() == 1 && !links.front().name.empty() &&
            links.front().name != *sources.frame)
            return refuse("the frame is named twice: \"" + *sources.frame + "\" by --frame and \"" +
                          links.front().name + "\" by --connect");
        frames.front().name = *sources.frame;
    }

    // Every name, however it was made, is checked and must be unique. The map points into frames,
    // which does not change during the loop.
    std::map<std::string, const FrameDefinition*> named;
    for (const FrameDefinition& f : frames) {
        if (const auto refused = refuseFrameName(f.name))
            return refuse(f.source + ": " + *refused);
        const auto [at, added] = named.emplace(f.name, &f);
        if (!added)
            return refuse("two frames are named \"" + f.name + "\": " + at->second->source +
                          " and " + f.source +
                          " (names are unique: set [Monitor] Frame, or "
                          "NAME= before a link)");
    }
    return {std::move(frames), {}};
}

// The first frame naming a Listen sets it, and a later frame with a different non-empty one
// refuses the whole set; frames that give none, or the same one, pass.
Checked<EndpointKeys> endpointKeys(const std::vector<FrameDefinition>& frames) {
    EndpointKeys keys;
    std::string listenFrom;
    std::string webFrom;
    for (const FrameDefinition& f : frames) {
        const std::string listen = f.settings->get(kMonitorSection, "Listen", "");
        if (!listen.empty()) {
            if (keys.listen && *keys.listen != listen)
                return {std::nullopt,
                        "the frames' settings name two endpoints: Listen=" + *keys.listen + " (" +
                            listenFrom + ") and Listen=" + listen + " (" + f.source +
                            "); one endpoint serves every frame: give --listen"};
            keys.listen = listen;
            listenFrom = f.source;
        }
        QString web = QString::fromStdString(f.settings->get(kMonitorSection, "WebConfig", ""));
        if (web.isEmpty())
            continue;
        // Read beside the settings file (under systemd: beside the credential the unit hands
        // over).
        if (QFileInfo(web).isRelative() && !f.file.empty())
            web = QFileInfo(QString::fromStdString(f.file)).dir().filePath(web);
        // A relative WebConfig is taken beside the frame's settings file and then cleaned, so
        // "./web.yml" and "web.yml" beside the same file count as one. A frame without a file
        // keeps the path as given, cleaned.
        const std::string path = QDir::cleanPath(web).toStdString();
        if (keys.webConfig && *keys.webConfig != path)
            return {std::nullopt,
                    "the frames' settings name two web configurations: " + *keys.webConfig + " (" +
                        webFrom + ") and " + path + " (" + f.source +
                        "); one endpoint serves every frame: give "
                        "--web.config.file"};
        keys.webConfig = path;
        webFrom = f.source;
    }
    return {keys, {}};
}

// One output character per input byte. Letters, digits, '-' and '_' are kept, a dot only after the
// first character, and everything else becomes '-': "Studio A/1" gives Studio-A-1, and ".." gives
// "-.".
std::string folderNameOf(const std::string& frame) {
    std::string name;
    for (char c : frame) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept =
            std::isalnum(byte) != 0 || c == '-' || c == '_' || (c == '.' && !name.empty());
        name += kept ? c : '-';
    }
    return name;
}

} // namespace tessivar::service
