#pragma once
// "Input and Output Names": one table of the frame's inputs and one of its outputs, each
// port's number and name (outputs also their protection), with CSV import and export per
// table. Names and protection are the console's (FrameRouting): every window that shows a
// port follows a change made here at once.

#include "switching/RoutingState.h"

#include <string>

namespace tessivar {

class IFileSystem;
class IOperatorPrompt;

inline constexpr const char* kPortNamesTitle = "Input and Output Names";

class frmPortNames {
public:
    struct Services {
        FrameRouting& shared;
        IFileSystem& files;
        IOperatorPrompt& prompt;
    };

    explicit frmPortNames(Services services) : s_(services) {}

    void open(const MatrixRange& range) { range_ = range; }
    const MatrixRange& range() const { return range_; }
    // The table's rows are the ports 1..count.
    int count(PortKind kind) const {
        return kind == PortKind::Input ? range_.lastInput : range_.lastOutput;
    }
    const std::string& name(PortKind kind, int number) const {
        return s_.shared.names().name(kind, number);
    }
    bool isProtected(int output) const { return s_.shared.protection().isProtected(output); }

    // The operator typed a name; a name that cannot be used is refused with a box saying why,
    // and the port keeps its name.
    bool rename(PortKind kind, int number, const std::string& name);
    void setProtected(int output, bool on);

    // The filter box: a row shows when its number or its name holds the text, letter case
    // aside; an empty filter shows every row.
    static bool matches(int number, const std::string& name, const std::string& filter);

    // "Import CSV...": the whole file replaces the table's names, or nothing changes and a box
    // names the first bad line.
    void importCsv(PortKind kind, const std::string& fileName);
    // "Export CSV...": every name of the table; a box says why when it cannot be written.
    void exportCsv(PortKind kind, const std::string& fileName);

private:
    Services s_;
    MatrixRange range_;
};

} // namespace tessivar
