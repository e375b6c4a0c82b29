#pragma once
// Where "Help → User Guide" finds the guide. An installed console has the README in its
// documentation folder, found from the program's own folder (PREFIX/bin/tessivar reads
// PREFIX/share/doc/tessivar/README.md), so a console moved with its prefix still finds it. A
// console run from its build tree has none installed and shows the source tree's README.

#include <QString>

namespace tessivar::ui {

struct GuidePlaces {
    QString binDir;       // where the program is installed, relative to the prefix ("bin")
    QString docDir;       // where the guide is installed, relative to the prefix
    QString buildDir;     // the build tree the program was built in
    QString sourceReadme; // the README of the source tree it was built from
};

// The places this program was built for.
GuidePlaces builtGuidePlaces();

// The guide for a program in programDir: the installed README when it exists, else the
// source tree's README when the program runs from its build tree, else empty.
QString userGuidePath(const QString& programDir, const GuidePlaces& places);

} // namespace tessivar::ui
