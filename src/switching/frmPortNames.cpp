/*
 * Backs the port names window with range checks and error boxes around the shared names and
 * protection stores, a filter that ignores letter case, and CSV import and export through the file
 * system service. Every edit goes straight to the FrameRouting object held in the services, so the
 * class itself keeps only the open range.
 */
#include "switching/frmPortNames.h"

#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"

#include <cctype>

namespace tessivar {

namespace {

std::string lowerAscii(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool frmPortNames::rename(PortKind kind, int number, const std::string& name) {
    if (number < 1 || number > count(kind))
        return false;
    // setName returns a reason only on refusal; an empty optional means the name was stored.
    if (auto why = s_.shared.names().setName(kind, static_cast<std::int16_t>(number), name)) {
        s_.prompt.tell("The name of " + std::string(portNoun(kind)) + " " + std::to_string(number) +
                           " was not changed:\r" + *why,
                       PromptIcon::Exclamation, kPortNamesTitle);
        return false;
    }
    return true;
}

void frmPortNames::setProtected(int output, bool on) {
    if (output >= 1 && output <= count(PortKind::Output))
        s_.shared.protection().setProtected({static_cast<std::int16_t>(output)}, on);
}

bool frmPortNames::matches(int number, const std::string& name, const std::string& filter) {
    if (filter.empty())
        return true;
    const std::string wanted = lowerAscii(filter);
    // The number is matched as decimal text, so the filter "2" shows ports 2, 12 and 20.
    return std::to_string(number).find(wanted) != std::string::npos ||
           lowerAscii(name).find(wanted) != std::string::npos;
}

void frmPortNames::importCsv(PortKind kind, const std::string& fileName) {
    const FileRead file = s_.files.readFile(fileName);
    if (!file.text) {
        s_.prompt.tell("Unable to read " + fileName + ":\r" + file.error.description,
                       PromptIcon::Exclamation, kPortNamesTitle);
        return;
    }
    // The parser is given the table's port count, and replaceAll runs only once the whole file has
    // parsed, so a bad line leaves every name as it was.
    NamesCsv read = parseNamesCsv(*file.text, kind, static_cast<std::int16_t>(count(kind)));
    if (read.error) {
        s_.prompt.tell("The " + std::string(portNoun(kind)) + " names were not imported.\rLine " +
                           std::to_string(read.error->line) + ": " + read.error->message,
                       PromptIcon::Exclamation, kPortNamesTitle);
        return;
    }
    s_.shared.names().replaceAll(kind, std::move(read.names));
}

void frmPortNames::exportCsv(PortKind kind, const std::string& fileName) {
    if (auto failure = s_.files.replaceFile(fileName, formatNamesCsv(s_.shared.names().all(kind))))
        s_.prompt.tell("Unable to write " + fileName + ":\r" + failure->description,
                       PromptIcon::Exclamation, kPortNamesTitle);
}

} // namespace tessivar
