#include "config/ConverterOptions.h"

namespace tessivar {

namespace {

std::string field(char letter, bool on) {
    return std::string(",") + letter + (on ? '+' : '-');
}

// The text after the first `letter` at or after `from`, trimmed, is the field's value:
// "+" as its first character means on. The search position moves past that character.
bool takeField(const std::string& reply, std::size_t& from, char letter) {
    const std::size_t at = reply.find(letter, from);
    if (at == std::string::npos)
        return false;
    std::size_t value = at + 1;
    while (value < reply.size() && reply[value] == ' ')
        ++value;
    if (value >= reply.size()) {
        from = reply.size();
        return false;
    }
    from = value + 1;
    return reply[value] == '+';
}

// A controller that echoes commands starts its reply with "AS ...": the answer proper
// begins on the next line.
std::size_t answerStart(const std::string& reply) {
    std::size_t start = 0;
    while (start < reply.size() &&
           (reply[start] == ' ' || reply[start] == '\r' || reply[start] == '\n'))
        ++start;
    if (reply.compare(start, 2, "AS") != 0)
        return 0;
    const std::size_t lineEnd = reply.find('\n', start);
    return lineEnd == std::string::npos ? reply.size() : lineEnd + 1;
}

} // namespace

std::string converterOptionText(int output, const ConverterOptions& o) {
    return std::to_string(output) + field('S', o.safeGraticule) + field('C', o.sideCrop) +
           field('4', o.aspect4to3) + field('F', o.focusMode);
}

std::string converterOptionFields(const ConverterOptions& o) {
    return converterOptionText(0, o).substr(2);
}

std::optional<ConverterOptions> readConverterReply(const std::string& reply) {
    std::size_t from = answerStart(reply);
    if (reply.find('S', from) == std::string::npos)
        return std::nullopt;
    ConverterOptions o;
    o.safeGraticule = takeField(reply, from, 'S');
    o.sideCrop = takeField(reply, from, 'C');
    o.aspect4to3 = takeField(reply, from, '4');
    o.focusMode = takeField(reply, from, 'F');
    return o;
}

ConverterCells converterCells(const std::optional<ConverterOptions>& o) {
    if (!o)
        return {"--", "--", "--", "--"};
    auto onOff = [](bool on) { return std::string(on ? "ON" : "OFF"); };
    return {onOff(o->safeGraticule), onOff(o->sideCrop), onOff(o->focusMode),
            o->aspect4to3 ? "4:3" : "16:9"};
}

} // namespace tessivar
