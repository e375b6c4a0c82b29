#include "support/Fakes.h"
#include "support/TempDir.h"
#include "ui/base/UserGuide.h"
#include "ui/base/mdiMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace tessivar {
namespace {

using testing::FakePrompt;
using testing::TempDir;

// Where the guide is looked for, by the folders that exist under a scratch root: an installed
// program with or without its documentation, a program in its build tree, a build tree whose
// program has also been installed into it.
TEST(UserGuide, InstalledReadmeFirstThenTheSourceTreesOnlyFromTheBuildTree) {
    struct Case {
        const char* name;
        QString programDir;         // under the root
        std::vector<QString> files; // created under the root
        QString expected;           // under the root; empty: none found
    };
    const std::vector<Case> cases = {
        {"installed with its guide",
         "usr/bin",
         {"usr/share/doc/tessivar/README.md", "src/README.md"},
         "usr/share/doc/tessivar/README.md"},
        {"moved prefix",
         "opt/tv/bin",
         {"opt/tv/share/doc/tessivar/README.md"},
         "opt/tv/share/doc/tessivar/README.md"},
        {"installed without its guide", "usr/bin", {"src/README.md"}, ""},
        {"build tree", "build/src", {"src/README.md"}, "src/README.md"},
        {"build tree, guide installed into it",
         "build/src",
         {"build/share/doc/tessivar/README.md", "src/README.md"},
         "build/share/doc/tessivar/README.md"},
        {"build tree, source tree gone", "build/src", {}, ""},
        {"beside the build tree, not in it", "build-other/src", {"src/README.md"}, ""},
    };
    for (const Case& c : cases) {
        TempDir temp;
        const QString root = QString::fromStdString(temp.path());
        QDir(root).mkpath(c.programDir);
        QDir(root).mkpath(QStringLiteral("build"));
        for (const QString& file : c.files) {
            QDir(root).mkpath(QFileInfo(root + "/" + file).path());
            QFile f(root + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        }
        const ui::GuidePlaces places{QStringLiteral("bin"), QStringLiteral("share/doc/tessivar"),
                                     root + "/build", root + "/src/README.md"};
        const QString found = ui::userGuidePath(root + "/" + c.programDir, places);
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : root + "/" + c.expected) << c.name;
    }
}

// Stands in for the desktop's file opener.
class Opener : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// The test binary runs from the build tree, as a console started there does: the menu opens
// the source tree's README.
TEST(UserGuide, HelpMenuOpensTheReadme) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    Opener opener;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    main.mnuUserGuide->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opener.opened[0].toLocalFile().toStdString()),
              std::filesystem::path(TESSIVAR_SOURCE_DIR) / "README.md");
    EXPECT_TRUE(prompt.boxes.empty());
    const QList<QAction*> help = main.mnuHelp->actions();
    EXPECT_LT(help.indexOf(main.mnuUserGuide), help.indexOf(main.mnuAbout));
}

} // namespace
} // namespace tessivar

#include "UserGuide_test.moc"
