#pragma once
// What the console's and the monitor's command lines say about the frames to watch, spelled
// alike in both programs: "--connect [NAME=]LINK" for each frame, "--demo" with
// "--demo-frame FILE" for a simulated one, "--frame NAME" to name a single frame. The
// programs hand the option values over as given; every decision is here.

#include "link/ComSelect.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

// One frame named on the command line.
struct FrameLink {
    // The frame's label; empty when the command line gives none.
    std::string name;
    ConnectTarget target;
};

// "NAME=serial:N", "NAME=telnet://HOST[:PORT]", or the link alone.
Checked<FrameLink> parseFrameLink(const std::string& text);

// The reason a frame's label is refused, or nothing. A label goes into window titles, log
// lines and metric labels: it is not empty and holds no control character.
std::optional<std::string> refuseFrameName(const std::string& name);

// The frame options as given.
struct FrameArguments {
    std::vector<std::string> connect; // every --connect, in order
    std::optional<std::string> frame; // --frame
    std::optional<std::string> demoFrame;
    bool demo = false;
    // The console once took --frame FILE for the demo's description. With --demo and without
    // --demo-frame, a --frame that names a file, or ends in ".json", is still taken so.
    bool frameMayBeDescription = false;
    // How many frames the program watches at once.
    std::size_t mostFrames = 1;
};

struct FrameChoice {
    // The frames of --connect, in order, each with its label (its NAME=, or --frame for the
    // only one). Empty with --demo or without --connect (the stored link).
    std::vector<FrameLink> links;
    // The label of the one frame that has no --connect (the demo, the stored link): --frame.
    std::string name;
    // The demo's description file; none for the built-in frame.
    std::optional<std::string> demoFrame;
    // Lines for standard error: old spellings that still work.
    std::vector<std::string> notes;
};

// isFile says whether a path names a file that exists.
Checked<FrameChoice> chooseFrames(const FrameArguments& arguments,
                                  const std::function<bool(const std::string&)>& isFile);

} // namespace tessivar
