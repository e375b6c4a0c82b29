/*
 * Finds the user guide. It first tries the installed README, located by replaying the install
 * layout relative to the program's folder. Otherwise it uses the source tree's README when the
 * program runs inside its build tree.
 */
#include "ui/base/UserGuide.h"

#include <QDir>
#include <QFileInfo>

namespace tessivar::ui {

GuidePlaces builtGuidePlaces() {
    return {QStringLiteral(TESSIVAR_INSTALL_BINDIR), QStringLiteral(TESSIVAR_INSTALL_DOCDIR),
            QStringLiteral(TESSIVAR_BUILD_DIR), QStringLiteral(TESSIVAR_SOURCE_README)};
}

QString userGuidePath(const QString& programDir, const GuidePlaces& places) {
    // The documentation folder as seen from the program's folder, whatever the prefix is.
    const QString root = QStringLiteral("/prefix/");
    // A made-up root lets QDir compute the path from binDir to docDir: "bin" and "share/doc/app"
    // give "../share/doc/app/README.md".
    const QString fromBin =
        QDir(root + places.binDir).relativeFilePath(root + places.docDir + "/README.md");
    const QString installed = QDir::cleanPath(QDir(programDir).filePath(fromBin));
    if (QFileInfo(installed).isFile())
        return installed;

    const QString program = QFileInfo(programDir).canonicalFilePath();
    const QString build = QFileInfo(places.buildDir).canonicalFilePath();
    // canonicalFilePath is empty for a missing folder, and the '/' keeps a sibling folder such as
    // build2 from counting as inside build.
    const bool inBuildTree = !program.isEmpty() && !build.isEmpty() &&
                             (program == build || program.startsWith(build + QLatin1Char('/')));
    if (inBuildTree && QFileInfo(places.sourceReadme).isFile())
        return places.sourceReadme;
    return {};
}

} // namespace tessivar::ui
