#pragma once
// Where the console keeps the Telnet access code between runs: in the desktop's keyring when
// one answers, so the code is in no backup of the settings file; in the owner-only settings
// file where none does (a server, a bare X session). A code that an earlier run left in the
// settings file moves into the keyring once, and the operator is told.
//
// Everything here runs on the user-interface thread; the keyring answers later, through its
// callbacks, so nothing waits on it. The frame engine never talks to the keyring: the code
// travels to it with the connection request (ComSelectFields::password and codeHome).

#include "common/SecretStore.h"
#include "link/clsConnectionData.h"

#include <functional>
#include <memory>
#include <string>

namespace tessivar {

class ISettingsStore;

inline constexpr const char* kMsgCodeMoved =
    "The access code has moved from the settings file to the desktop's keyring; the settings "
    "file no longer holds it.";

class AccessCodeKeeper {
public:
    // The keyring's name for the code (under the program's name as its service).
    static constexpr const char* kKeyringKey = "TelnetPass";

    struct Found {
        std::string code;
        CodeHome home = CodeHome::SettingsFile;
        // kMsgCodeMoved when this start moved the code into the keyring; empty otherwise.
        std::string notice;
    };
    using Loaded = std::function<void(const Found&)>;
    // Something the operator should know about where the code went (a keyring that refused
    // it).
    using Told = std::function<void(const std::string& notice)>;

    // keyring: nullptr where none is to be used. settingsPlace: the settings file's path as
    // the operator finds it; empty when the settings are kept in memory (the demo).
    AccessCodeKeeper(ISettingsStore& settings, ISecretStore* keyring, std::string settingsPlace);
    ~AccessCodeKeeper();
    AccessCodeKeeper(const AccessCodeKeeper&) = delete;
    AccessCodeKeeper& operator=(const AccessCodeKeeper&) = delete;

    // Finds the code: from the keyring, after moving a code the settings file still holds
    // into it; from the settings file when no keyring answers. done runs once.
    void load(Loaded done);
    // The keyring has not answered in time: the settings file keeps the code from now on,
    // and the keyring's late answer changes nothing.
    void giveUp(const std::string& reason);
    bool loaded() const { return loaded_; }
    CodeHome home() const { return home_; }
    // Where the code is kept, in the connection dialog's words.
    std::string whereText() const;

    // The operator pressed OK on a Telnet link with this code. A code kept in the settings
    // file is written there by the connection's own commit; one kept in the keyring is
    // written to it here, when it changed. A keyring that refuses it hands the code to the
    // settings file, so it is not lost, and told says so.
    void keep(const std::string& code, Told told);

private:
    void found(const ISecretStore::Answer& answer);
    void settle(CodeHome home, std::string code, std::string reason, std::string notice);

    ISettingsStore& settings_;
    ISecretStore* keyring_;
    std::string settingsPlace_;
    Loaded done_;
    bool loaded_ = false;
    CodeHome home_ = CodeHome::SettingsFile;
    // The code as last kept, so an unchanged one is not written again.
    std::string code_;
    // Why the settings file keeps the code although a keyring was asked.
    std::string reason_;
    // Answers that come after this keeper is gone find it expired.
    std::shared_ptr<AccessCodeKeeper*> self_;
};

} // namespace tessivar
