#pragma once
// A store of secrets kept outside the settings file: the desktop's keyring. Its answers come
// later, on the thread that asked, so nothing waits on a keyring that is slow to answer (a
// locked one asks its owner first); a store that cannot be reached says so, with its reason,
// and the caller keeps the secret elsewhere.

#include <functional>
#include <string>

namespace tessivar {

class ISecretStore {
public:
    enum class Outcome {
        Done,       // written, or read with its value
        NotFound,   // read: the store answers but holds nothing under the key
        Unavailable // no store answers, or it refused: see reason
    };
    struct Answer {
        Outcome outcome = Outcome::Unavailable;
        std::string value;  // what a read found
        std::string reason; // why the store is unavailable, in its own words
    };
    using Done = std::function<void(const Answer&)>;

    virtual ~ISecretStore() = default;
    virtual void read(const std::string& key, Done done) = 0;
    virtual void write(const std::string& key, const std::string& value, Done done) = 0;
};

} // namespace tessivar
