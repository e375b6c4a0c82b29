/*
 * Decides what the access code is and where it lives. load settles at once from the settings file
 * when no keyring was given; otherwise found weighs the keyring's answer against the file, and a
 * non-empty code still in the file is written to the keyring and removed from the file only after
 * that write reports Done. Every outcome passes through settle, which sets loaded_ and calls the
 * load callback once, so giveUp and late answers change nothing afterwards. keep later writes a
 * changed code to the keyring and hands it to the settings file when the keyring refuses it.
 */
#include "link/AccessCodeKeeper.h"

#include "common/SecretStore.h"
#include "common/SettingsStore.h"

#include <optional>
#include <utility>

namespace tessivar {

namespace {

std::optional<std::string> fileCode(ISettingsStore& settings) {
    return settings.read(clsConnectionData::kSection, clsConnectionData::kAccessCodeKey);
}

// A keyring answer may come after its keeper is gone (the program ending).
template <typename F> ISecretStore::Done whileAlive(std::weak_ptr<AccessCodeKeeper*> self, F f) {
    // The callback holds only a weak reference; self_ dies with the keeper, so lock() fails and f
    // is skipped for an answer that arrives later.
    return [self = std::move(self), f = std::move(f)](const ISecretStore::Answer& answer) {
        if (auto alive = self.lock())
            f(**alive, answer);
    };
}

} // namespace

AccessCodeKeeper::AccessCodeKeeper(ISettingsStore& settings, ISecretStore* keyring,
                                   std::string settingsPlace)
    : settings_(settings), keyring_(keyring), settingsPlace_(std::move(settingsPlace)),
      self_(std::make_shared<AccessCodeKeeper*>(this)) {}

AccessCodeKeeper::~AccessCodeKeeper() = default;

void AccessCodeKeeper::load(Loaded done) {
    done_ = std::move(done);
    if (!keyring_) {
        // With no keyring, load settles before it returns, with the file's code or an empty one
        // when the key is absent.
        settle(CodeHome::SettingsFile, fileCode(settings_).value_or(""), {}, {});
        return;
    }
    keyring_->read(kKeyringKey, whileAlive(self_, [](AccessCodeKeeper& k, const auto& answer) {
                       k.found(answer);
                   }));
}

void AccessCodeKeeper::found(const ISecretStore::Answer& answer) {
    // giveUp may have settled while the read was pending; the keyring's answer is then ignored.
    if (loaded_)
        return;
    const std::optional<std::string> inFile = fileCode(settings_);
    // The file keeps the code, and answer.reason is kept for whereText.
    if (answer.outcome == ISecretStore::Outcome::Unavailable) {
        settle(CodeHome::SettingsFile, inFile.value_or(""), answer.reason, {});
        return;
    }
    // Any outcome other than Done reads as an empty keyring code.
    const std::string inKeyring =
        answer.outcome == ISecretStore::Outcome::Done ? answer.value : std::string();
    // An empty code is no secret: an earlier run's empty key just goes.
    if (inFile && inFile->empty()) {
        settings_.remove(clsConnectionData::kSection, clsConnectionData::kAccessCodeKey);
        settle(CodeHome::Keyring, inKeyring, {}, {});
        return;
    }
    if (!inFile) {
        settle(CodeHome::Keyring, inKeyring, {}, {});
        return;
    }
    // The file's code is the one last typed (by an earlier version, or while no keyring
    // answered): it moves, and leaves the file only once the keyring holds it.
    keyring_->write(kKeyringKey, *inFile,
                    whileAlive(self_, [code = *inFile](AccessCodeKeeper& k, const auto& written) {
                        // giveUp may have settled while this write was pending.
                        if (k.loaded_)
                            return;
                        // The write failed: the code stays in the file, which is untouched, so it
                        // is not lost.
                        if (written.outcome != ISecretStore::Outcome::Done) {
                            k.settle(CodeHome::SettingsFile, code, written.reason, {});
                            return;
                        }
                        k.settings_.remove(clsConnectionData::kSection,
                                           clsConnectionData::kAccessCodeKey);
                        // The only path that sets the moved notice.
                        k.settle(CodeHome::Keyring, code, {}, kMsgCodeMoved);
                    }));
}

void AccessCodeKeeper::giveUp(const std::string& reason) {
    if (loaded_)
        return;
    settle(CodeHome::SettingsFile, fileCode(settings_).value_or(""), reason, {});
}

void AccessCodeKeeper::settle(CodeHome home, std::string code, std::string reason,
                              std::string notice) {
    loaded_ = true;
    home_ = home;
    code_ = std::move(code);
    reason_ = std::move(reason);
    if (done_)
        done_(Found{code_, home_, std::move(notice)});
}

std::string AccessCodeKeeper::whereText() const {
    // The checks go in order: not loaded, keyring, no settings path (memory), no keyring at all,
    // and otherwise a keyring that was asked but not used, with its reason.
    if (!loaded_)
        return "Reading the access code from the desktop's keyring\u2026";
    if (home_ == CodeHome::Keyring)
        return "The access code is kept in the desktop's keyring.";
    if (settingsPlace_.empty())
        return "The access code is kept in memory, for this run only.";
    const std::string file = "the settings file " + settingsPlace_ + ", readable by you only";
    if (!keyring_)
        return "The access code is kept in " + file + ".";
    return "The desktop's keyring is not available (" + reason_ + "): the access code is kept in " +
           file + ".";
}

void AccessCodeKeeper::keep(const std::string& code, Told told) {
    // A code kept in the settings file is left to the connection's commit; an unchanged code is
    // not written again. code_ is set before the write, so a second keep of the same code is
    // skipped even while the first write is pending.
    if (!loaded_ || home_ != CodeHome::Keyring || code == code_)
        return;
    code_ = code;
    keyring_->write(
        kKeyringKey, code,
        whileAlive(self_, [code, told = std::move(told)](AccessCodeKeeper& k, const auto& written) {
            // Nothing to do when the write succeeded or an earlier failed write already moved the
            // code to the settings file.
            if (written.outcome == ISecretStore::Outcome::Done || k.home_ != CodeHome::Keyring)
                return;
            k.settings_.write(clsConnectionData::kSection, clsConnectionData::kAccessCodeKey, code);
            k.home_ = CodeHome::SettingsFile;
            k.reason_ = written.reason;
            if (told)
                told("The desktop's keyring did not take the access code (" + written.reason +
                     "): it is kept in the settings file " + k.settingsPlace_ +
                     ", readable by you only.");
        }));
}

} // namespace tessivar
