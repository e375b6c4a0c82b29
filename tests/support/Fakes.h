#pragma once
// Test doubles for core's outside interfaces: a clock that moves only when told, a prompt
// that records boxes and plays scripted answers, and a command channel that records
// commands and plays scripted replies.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
#include "monitor/MonitorPorts.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessivar::testing {

class FakeClock : public IClock {
public:
    Millis monotonicNow() override { return now; }
    void sleepFor(Millis duration) override {
        sleeps.push_back(duration);
        now += duration;
    }
    LocalDateTime localNow() override { return local; }
    void advance(Millis by) { now += by; }

    Millis now{1'000'000};
    LocalDateTime local{2026, 12, 11, 9, 30, 5};
    std::vector<Millis> sleeps;
};

struct PromptRecord {
    std::string message;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    std::string title;
    // For choose(): the two captions.
    std::string first;
    std::string second;
    // The button Enter presses.
    PromptAnswer byDefault = PromptAnswer::Ok;
    // For pick(): the choices listed (first and second are its buttons).
    std::vector<std::string> choices;
};

class FakePrompt : public IOperatorPrompt {
public:
    using IOperatorPrompt::ask;
    PromptAnswer ask(const std::string& message, PromptButtons buttons, PromptIcon icon,
                     const std::string& title, PromptAnswer byDefault) override {
        boxes.push_back({message, buttons, icon, title, {}, {}, byDefault, {}});
        if (onBox)
            onBox(boxes.back());
        if (!answers.empty()) {
            PromptAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        switch (buttons) {
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::OkCancel:
            return PromptAnswer::Cancel;
        default:
            return PromptAnswer::Ok;
        }
    }
    int choose(const std::string& title, const std::string& message, const std::string& first,
               const std::string& second) override {
        boxes.push_back({message,
                         PromptButtons::Ok,
                         PromptIcon::None,
                         title,
                         first,
                         second,
                         PromptAnswer::Ok,
                         {}});
        if (onBox)
            onBox(boxes.back());
        if (!choices.empty()) {
            int c = choices.front();
            choices.pop_front();
            return c;
        }
        return -1;
    }
    int pick(const std::string& title, const std::string& message,
             const std::vector<std::string>& listed, const std::string& take,
             const std::string& none) override {
        boxes.push_back({message, PromptButtons::Ok, PromptIcon::None, title, take, none,
                         PromptAnswer::Ok, listed});
        if (onBox)
            onBox(boxes.back());
        if (!picks.empty()) {
            int p = picks.front();
            picks.pop_front();
            return p;
        }
        return -1;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            out.push_back(b.message);
        return out;
    }

    std::vector<PromptRecord> boxes;
    std::deque<PromptAnswer> answers;
    std::deque<int> choices;
    std::deque<int> picks;
    std::function<void(const PromptRecord&)> onBox;
};

// The poll cycle's offline boxes as boxes of a prompt: each is asked through it and closed at
// once, as a modal box's OK would close it, unless the test holds them; then each closes
// when the test says.
class PromptOfflineBoxes : public IOfflineBoxes {
public:
    explicit PromptOfflineBoxes(IOperatorPrompt& prompt) : prompt_(prompt) {}
    void showOfflineBox(const std::string& message, std::function<void()> closed) override {
        prompt_.tell(message);
        if (hold)
            held.push_back(std::move(closed));
        else
            closed();
    }
    // Closes the boxes held so far, oldest first.
    void closeHeld() {
        std::vector<std::function<void()>> now;
        now.swap(held);
        for (auto& close : now)
            close();
    }
    bool hold = false;
    std::vector<std::function<void()>> held;

private:
    IOperatorPrompt& prompt_;
};

// Replies are looked up by the exact command text first, then taken from the queue, else
// the default reply (empty: a controller that did not answer).
//
// Every command reports Answered, as a channel that cannot tell does, unless a test chooses
// otherwise: the outcome queue is taken one per command, then the outcome by command text.
// failure is what lastFailure() says.
class FakeCommandChannel : public ICommandChannel {
public:
    void turnOffVerbose() override { commands.push_back(std::string(1, '\x14')); }
    void turnOnVerbose() override { commands.push_back(std::string(1, '\x16')); }
    Outcome lastOutcome() const override { return outcome_; }
    std::string lastFailure() const override { return failure; }
    bool reconnect() override {
        ++reconnects;
        return reconnectWorks;
    }

    std::vector<std::string> commands;
    std::map<std::string, std::string> replies;
    std::map<std::string, std::deque<std::string>> replySequences;
    std::deque<std::string> queue;
    std::string defaultReply;
    std::vector<float> timeoutsSeen;
    std::deque<Outcome> outcomeQueue;
    std::map<std::string, Outcome> outcomes;
    std::string failure;
    // What reconnect() finds, and how often it was asked.
    bool reconnectWorks = true;
    int reconnects = 0;
    // How every command ends from now on: Silent logs it and answers nothing, NotSent
    // neither logs nor answers it (the link is gone).
    Outcome failing = Outcome::Answered;

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        timeoutsSeen.push_back(timeout);
        if (timeout <= 0)
            timeout = 5.0F;
        outcome_ = failing;
        if (failing == Outcome::NotSent)
            return {};
        commands.push_back(command);
        if (failing == Outcome::Silent)
            return {};
        outcome_ = Outcome::Answered;
        if (!outcomeQueue.empty()) {
            outcome_ = outcomeQueue.front();
            outcomeQueue.pop_front();
        } else if (auto it = outcomes.find(command); it != outcomes.end()) {
            outcome_ = it->second;
        }
        if (auto seq = replySequences.find(command);
            seq != replySequences.end() && !seq->second.empty()) {
            std::string r = seq->second.front();
            seq->second.pop_front();
            return r;
        }
        if (auto it = replies.find(command); it != replies.end())
            return it->second;
        if (!queue.empty()) {
            std::string r = queue.front();
            queue.pop_front();
            return r;
        }
        return defaultReply;
    }

private:
    Outcome outcome_ = Outcome::Answered;
};

// Files in memory, for exact-bytes checks of what was written. The console's two threads
// may both use it (log lines from the frame engine, scratchpads from the windows); tests read
// the maps once the engine is idle.
class MemoryFileSystem : public IFileSystem {
public:
    bool appendText(const std::string& path, const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (appended)
            appended(path);
        if (failing.count(path))
            return false;
        files[path] += text;
        return true;
    }
    // Told of every append, on the thread that appends, under the file system's lock.
    std::function<void(const std::string& path)> appended;
    bool writeText(const std::string& path, const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (failing.count(path))
            return false;
        files[path] = text;
        return true;
    }
    std::optional<std::string> readText(const std::string& path) override {
        std::lock_guard lock(mutex_);
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    FileRead readFile(const std::string& path) override {
        std::lock_guard lock(mutex_);
        if (auto it = unreadable.find(path); it != unreadable.end())
            return {std::nullopt, it->second};
        auto it = files.find(path);
        if (it == files.end())
            return {std::nullopt, {2, "No such file or directory"}};
        return {it->second, {}};
    }
    // A failing path keeps its earlier content, as a real replacement would.
    std::optional<FileError> replaceFile(const std::string& path,
                                         const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (failing.count(path))
            return FileError{28, "No space left on device"};
        files[path] = text;
        return std::nullopt;
    }
    bool remove(const std::string& path) override {
        std::lock_guard lock(mutex_);
        return files.erase(path) > 0;
    }
    bool exists(const std::string& path) override {
        std::lock_guard lock(mutex_);
        return files.count(path) > 0 || unreadable.count(path) > 0;
    }
    std::string programDirectory() override { return directory; }

    std::map<std::string, std::string> files;
    std::map<std::string, bool> failing;
    // Files that exist but cannot be read, and why.
    std::map<std::string, FileError> unreadable;
    std::string directory = "/opt/tessivar";

private:
    std::mutex mutex_;
};

} // namespace tessivar::testing
