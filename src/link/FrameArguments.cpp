/*
 * Turns the frame options of a command line into the frames to watch. chooseFrames first refuses
 * option combinations that cannot go together, then takes a deprecated --frame FILE as the demo's
 * description, checks the --frame label, and parses each --connect through parseFrameLink.
 * parseFrameLink splits off an optional NAME= and hands the link text to parseConnectTarget. Last,
 * --frame labels the single link, or becomes the label of the demo or stored frame when there is
 * no --connect.
 */
#include "link/FrameArguments.h"

#include <set>

namespace tessivar {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // rfind starting at position 0 can only match at the start, so this tests for a prefix without
    // searching the whole text.
    return text.rfind(prefix, 0) == 0;
}

bool endsWithJson(const std::string& text) {
    const std::string suffix = ".json";
    if (text.size() < suffix.size())
        return false;
    std::string tail = text.substr(text.size() - suffix.size());
    // The tail is lowered in ASCII only, so "demo.JSON" also counts as a description file.
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == suffix;
}

} // namespace

std::optional<std::string> refuseFrameName(const std::string& name) {
    if (name.empty())
        return std::string("a frame's name is not empty");
    for (char c : name) {
        // The cast to unsigned keeps bytes of 0x80 and above from going negative, so UTF-8 labels
        // pass and only C0 controls and DEL are refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "the frame's name \"" + name + "\" holds a control character";
    }
    return std::nullopt;
}

Checked<FrameLink> parseFrameLink(const std::string& text) {
    FrameLink link;
    std::string linkText = text;
    // A text that starts with a scheme is taken as a bare link even if it holds '='. Otherwise it
    // is split at the first '=': "Press A=serial:3" gives the label "Press A" and the link
    // "serial:3", while "=serial:3" gives an empty label, which is refused.
    if (!startsWith(text, "serial:") && !startsWith(text, "telnet://")) {
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos)
            return {std::nullopt, "a link is serial:N or telnet://HOST[:PORT], with NAME= "
                                  "before it to name the frame"};
        link.name = text.substr(0, equals);
        if (const auto refused = refuseFrameName(link.name))
            return {std::nullopt, "--connect " + text + ": " + *refused};
        linkText = text.substr(equals + 1);
    }
    auto target = parseConnectTarget(linkText);
    if (!target.value)
        return {std::nullopt, target.message};
    link.target = *target.value;
    return {link, {}};
}

Checked<FrameChoice> chooseFrames(const FrameArguments& arguments,
                                  const std::function<bool(const std::string&)>& isFile) {
    FrameChoice choice;
    const auto refuse = [](std::string message) -> Checked<FrameChoice> {
        return {std::nullopt, std::move(message)};
    };
    if (arguments.demo && !arguments.connect.empty())
        return refuse("--demo and --connect cannot be combined");
    if (arguments.demoFrame && !arguments.demo)
        return refuse("--demo-frame needs --demo");
    // The count is checked before any link is parsed, so too many --connect options are refused
    // even when one of them is also malformed.
    if (arguments.connect.size() > arguments.mostFrames)
        return refuse("--connect is given " + std::to_string(arguments.connect.size()) +
                      " times, but this version watches " +
                      (arguments.mostFrames == 1
                           ? std::string("one frame")
                           : std::to_string(arguments.mostFrames) + " frames") +
                      " at a time");

    std::optional<std::string> frameName = arguments.frame;
    choice.demoFrame = arguments.demoFrame;
    // All four conditions must hold. The value is then moved to demoFrame and cleared, so the file
    // path is not also checked as a label.
    if (frameName && arguments.frameMayBeDescription && arguments.demo && !arguments.demoFrame &&
        (endsWithJson(*frameName) || isFile(*frameName))) {
        choice.demoFrame = frameName;
        choice.notes.push_back("--frame FILE for the demo's frame description is deprecated: use "
                               "--demo-frame FILE (--frame now names the frame)");
        frameName.reset();
    }
    if (frameName) {
        if (const auto refused = refuseFrameName(*frameName))
            return refuse("--frame: " + *refused);
    }

    std::set<std::string> names;
    for (const std::string& text : arguments.connect) {
        auto link = parseFrameLink(text);
        if (!link.value)
            return refuse(link.message);
        // Only named links are checked for duplicates; several unnamed links are accepted.
        if (!link.value->name.empty() && !names.insert(link.value->name).second)
            return refuse("two frames are named \"" + link.value->name + "\"");
        choice.links.push_back(*link.value);
    }
    if (frameName) {
        if (choice.links.size() > 1)
            return refuse("--frame names one frame; name each of several as --connect "
                          "NAME=LINK");
        if (choice.links.size() == 1) {
            // A NAME= equal to --frame is accepted; only two different labels for the one frame
            // are refused.
            if (!choice.links.front().name.empty() && choice.links.front().name != *frameName)
                return refuse("the frame is named twice: \"" + *frameName + "\" by --frame and \"" +
                              choice.links.front().name + "\" by --connect");
            choice.links.front().name = *frameName;
        } else {
            // With no --connect, the label goes to the frame that has no link entry: the demo or
            // the stored link.
            choice.name = *frameName;
        }
    }
    return {choice, {}};
}

} // namespace tessivar
