#pragma once
// A store that reads through to another and keeps its own writes in memory. A program that
// must not change the settings it was started with (the headless monitor: its configuration
// file belongs to the administrator, the console's stored connection to the operator) still
// runs code that commits what it chose, and reads that back.

#include "common/SettingsStore.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivar {

class OverlaySettingsStore : public ISettingsStore {
public:
    explicit OverlaySettingsStore(ISettingsStore& below) : below_(below) {}

    std::optional<std::string> read(const std::string& section, const std::string& key) override {
        {
            std::lock_guard lock(mutex_);
            if (auto it = written_.find({section, key}); it != written_.end())
                return it->second; // nothing when it was removed here
        }
        return below_.read(section, key);
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override {
        std::lock_guard lock(mutex_);
        written_[{section, key}] = value;
    }
    void remove(const std::string& section, const std::string& key) override {
        std::lock_guard lock(mutex_);
        written_[{section, key}] = std::nullopt;
    }

    // The keys below and the keys written here, each once, in order, less those removed here.
    std::vector<std::string> keys(const std::string& section) override {
        std::vector<std::string> found = below_.keys(section);
        std::lock_guard lock(mutex_);
        for (auto it = written_.lower_bound({section, std::string()});
             it != written_.end() && it->first.first == section; ++it) {
            if (it->second)
                found.push_back(it->first.second);
            else
                found.erase(std::remove(found.begin(), found.end(), it->first.second), found.end());
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    ISettingsStore& below_;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> written_;
};

} // namespace tessivar
