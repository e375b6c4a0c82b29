#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivar {

// The per-user settings store: text values by section and key (application "Tessivar").
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual std::optional<std::string> read(const std::string& section, const std::string& key) = 0;
    virtual void write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
    // The key and its value go; reading it then gives nothing, as for a key never written.
    virtual void remove(const std::string& section, const std::string& key) = 0;
    // Every key of the section that holds a value, in order; a key written with "/" in it
    // ("COM1/Inputs") is listed so.
    virtual std::vector<std::string> keys(const std::string& section) = 0;

    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) {
        return read(section, key).value_or(fallback);
    }
};

// A store held in memory; it remembers the order of writes (a removal as "-section/key") so
// callers that must write keys in a given order can be checked. Safe to use from both of the
// console's threads.
class MemorySettingsStore : public ISettingsStore {
public:
    std::optional<std::string> read(const std::string& section, const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find({section, key});
        if (it == values_.end())
            return std::nullopt;
        return it->second;
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override {
        std::lock_guard lock(mutex_);
        values_[{section, key}] = value;
        writes_.push_back(section + "/" + key);
    }
    void remove(const std::string& section, const std::string& key) override {
        std::lock_guard lock(mutex_);
        values_.erase({section, key});
        writes_.push_back("-" + section + "/" + key);
    }
    std::vector<std::string> keys(const std::string& section) override {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (auto it = values_.lower_bound({section, {}});
             it != values_.end() && it->first.first == section; ++it)
            found.push_back(it->first.second);
        return found;
    }
    std::vector<std::string> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    void clearWrites() {
        std::lock_guard lock(mutex_);
        writes_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> values_;
    std::vector<std::string> writes_;
};

} // namespace tessivar
