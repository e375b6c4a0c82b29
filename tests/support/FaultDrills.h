#pragma once
// Faults thrown on the demo frame and the events they make, the same in the console's event
// history and the monitor's /events: the frame is judged once, by the engine.

namespace tessivar::testing {

struct FaultDrill {
    const char* drill;
    // The event's card (the tree's name for it) and its text.
    const char* card;
    const char* event;
};

inline constexpr FaultDrill kFaultDrills[] = {
    {"temp output 2 88", "Output 2",
     "OUTPUT 2 is at 88\xC2\xB0"
     "C (81\xC2\xB0"
     "C or more)."},
    {"fanvolts 3 1 0", "Power 3", "POWER 3 fan 1 has stopped."},
    {"sync 1 BAD", "Frame Controller Status", "Sync1 reference is lost (SYNC 1 BAD)."},
};

} // namespace tessivar::testing
