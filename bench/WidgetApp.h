#pragma once
// One QApplication for a benchmark that draws widgets (a QCoreApplication, which the link
// benchmarks share with the tests, cannot host them). Off screen unless a display is asked for.

#include <QApplication>

namespace tessivar::bench {

inline void ensureWidgetApplication() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tessivar-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace tessivar::bench
