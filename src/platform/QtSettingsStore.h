#pragma once

#include "common/SettingsStore.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <mutex>

namespace tessivar {

// The per-user settings store on QSettings (organisation and application "Tessivar"). Where
// no desktop keyring answers, the store holds the Telnet access code in plain text, so its
// file is kept readable by its owner only. Both the user-interface thread and the frame
// engine's thread use the one store, so every read and write holds its lock.
class QtSettingsStore : public ISettingsStore {
public:
    QtSettingsStore();
    // A store in the given INI file instead of the user's own.
    explicit QtSettingsStore(const QString& iniFilePath);

    std::optional<std::string> read(const std::string& section, const std::string& key) override;
    void write(const std::string& section, const std::string& key,
               const std::string& value) override;
    void remove(const std::string& section, const std::string& key) override;
    std::vector<std::string> keys(const std::string& section) override;

    QString fileName() const { return open()->fileName(); }

private:
    // A QSettings of its own for every read and write, made and dropped under the lock: one
    // kept object would be touched later, unlocked, by the update it posts to itself on the
    // thread that made it.
    std::unique_ptr<QSettings> open() const;
    // Writes the change through and keeps the file (and the user's folder) owner-only.
    void syncOwnerOnly(QSettings& settings) const;

    std::mutex mutex_;
    QString iniFilePath_;
    // The user's own store lives in a folder of its own, which is kept owner-only too: the
    // file is rewritten through a fresh temporary file that starts with default permissions.
    bool ownsFolder_ = false;
};

} // namespace tessivar
