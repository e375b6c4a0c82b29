/*
 * Each call opens its own QSettings under the mutex, addresses a value as "section/key", and
 * either reads it or changes it. Every change is synced at once, and then the file (and, for the
 * user's own store, its folder) is set to owner-only permissions. Reads turn comma lists back into
 * their written text.
 */
#include "platform/QtSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tessivar {

namespace {

// Section "net" and key "host" give "net/host", which QSettings takes as key "host" in group
// "net".
QString keyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

} // namespace

// No INI path, so open() picks the native per-user store, whose folder this object keeps
// owner-only.
QtSettingsStore::QtSettingsStore() : ownsFolder_(true) {}

QtSettingsStore::QtSettingsStore(const QString& iniFilePath) : iniFilePath_(iniFilePath) {}

std::unique_ptr<QSettings> QtSettingsStore::open() const {
    if (iniFilePath_.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           "Tessivar", "Tessivar");
    return std::make_unique<QSettings>(iniFilePath_, QSettings::IniFormat);
}

std::optional<std::string> QtSettingsStore::read(const std::string& section,
                                                 const std::string& key) {
    const QString path = keyPath(section, key);
    std::lock_guard lock(mutex_);
    const auto settings = open();
    // Tells a missing key (nullopt) apart from one stored as an empty string.
    if (!settings->contains(path))
        return std::nullopt;
    const QVariant value = settings->value(path);
    // A hand-edited value with commas ("1,2,3") is parsed by QSettings as a list; the caller
    // wants the text as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(',').toStdString();
    return value.toString().toStdString();
}

void QtSettingsStore::write(const std::string& section, const std::string& key,
                            const std::string& value) {
    std::lock_guard lock(mutex_);
    const auto settings = open();
    settings->setValue(keyPath(section, key), QString::fromStdString(value));
    syncOwnerOnly(*settings);
}

void QtSettingsStore::remove(const std::string& section, const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto settings = open();
    settings->remove(keyPath(section, key));
    syncOwnerOnly(*settings);
}

void QtSettingsStore::syncOwnerOnly(QSettings& settings) const {
    if (ownsFolder_) {
        const QString folder = QFileInfo(settings.fileName()).absolutePath();
        // Made first, because on the first write the folder may not exist yet for setPermissions
        // to change.
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // The file is rewritten on sync and may come back with the default permissions.
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::vector<std::string> QtSettingsStore::keys(const std::string& section) {
    std::lock_guard lock(mutex_);
    const auto settings = open();
    settings->beginGroup(QString::fromStdString(section));
    // Keys are relative to the section, so nested ones come back as "sub/key".
    QStringList all = settings->allKeys();
    settings->endGroup();
    // Sorted, so callers get the same order whatever the backend returns.
    all.sort();
    std::vector<std::string> found;
    found.reserve(static_cast<std::size_t>(all.size()));
    for (const QString& key : all)
        found.push_back(key.toStdString());
    return found;
}

} // namespace tessivar
