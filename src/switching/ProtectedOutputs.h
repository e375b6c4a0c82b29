#pragma once
// Protected outputs: outputs the operator has locked against switching (an output on air).
// Every take, all-call, diagonal and scratchpad load of the console leaves them alone and
// tells the operator which it left; the windows draw them in kProtectedColour. The set is
// kept in the settings store per frame, like the names: under the path the frame was first
// reached by, which other paths to the same frame are linked to (FrameLinks).

#include "common/Colours.h"
#include "common/Notifier.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tessivar {

class ISettingsStore;
class PortNames;

// Amber, the colour a protected output is drawn in everywhere.
inline constexpr Colour kProtectedColour = 0x5CC8FF;

inline constexpr const char* kProtectedTitle = "Protected Outputs";

// "3,7,12-15": runs of consecutive numbers written as ranges.
std::string formatNumberList(const std::set<std::int16_t>& numbers);
// The numbers of such a list; anything that is not a positive number or range is skipped.
std::set<std::int16_t> parseNumberList(const std::string& text);

// "3 (PGM OUT), 7, 12-15": runs of outputs as ranges, single outputs with their names, a
// long list ending with how many more there are.
std::string outputListText(const std::vector<std::int16_t>& outputs, const PortNames* names);

// What the operator is told after an operation left protected outputs alone, for example
// "Protected outputs were not switched:\r3 (PGM OUT), 7, 12-15". Runs of outputs are shown
// as ranges, single outputs with their names; a long list ends with how many more there are.
std::string skippedOutputsMessage(const std::vector<std::int16_t>& skipped, const PortNames* names,
                                  const std::string& what);

class ProtectedOutputs {
public:
    static constexpr const char* kSection = "Protected";

    explicit ProtectedOutputs(ISettingsStore& store) : store_(store) {}
    ProtectedOutputs(const ProtectedOutputs&) = delete;
    ProtectedOutputs& operator=(const ProtectedOutputs&) = delete;

    // The frame whose protected outputs these are; they are read from the store.
    void setFrame(const std::string& frameKey);
    const std::string& frame() const { return frame_; }

    bool isProtected(int output) const {
        return output >= 1 && output <= 32767 && outputs_.count(static_cast<std::int16_t>(output));
    }
    const std::set<std::int16_t>& outputs() const { return outputs_; }

    // Protects or frees the outputs and stores the set.
    void setProtected(const std::vector<std::int16_t>& outputs, bool on);

    // After every change: setFrame, setProtected.
    Notifier<> changed;

private:
    ISettingsStore& store_;
    std::string frame_;
    std::set<std::int16_t> outputs_;
};

} // namespace tessivar
