#pragma once
// The desktop's keyring through QtKeychain: on Linux the Secret Service (GNOME Keyring,
// KeePassXC, KWallet's bridge) over the session bus. Jobs run on this object's thread and
// answer there through its event loop; none is given QtKeychain's own plain-text fallback,
// since the console keeps its owner-only settings file for that itself.

#include "common/SecretStore.h"

#include <QObject>
#include <QString>

namespace tessivar {

class QtKeychainStore : public QObject, public ISecretStore {
    Q_OBJECT
public:
    // service: the name the keyring files the secrets under.
    explicit QtKeychainStore(QString service = QStringLiteral("Tessivar"),
                             QObject* parent = nullptr);

    void read(const std::string& key, Done done) override;
    void write(const std::string& key, const std::string& value, Done done) override;

private:
    QString service_;
};

} // namespace tessivar
