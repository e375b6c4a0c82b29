/*
 * pressInTurn copies the names and callbacks into a shared Turn, and pressNext carries that Turn
 * from one timer callback to the next, so it lives as long as some pending callback holds it. Each
 * step waits spacingMs on the main window and reports pressing. A "wait:" name then only waits its
 * milliseconds; any other name goes to pressInActiveWindow. That function lets prepareFrame take
 * frame-level names and otherwise finds a widget of the active MDI subwindow by type or object
 * name. After a press the engine must be idle twice before pressed is reported and the next name
 * starts; when the names run out, done is called.
 */
#include "ui/shell/PressJob.h"

#include "switching/PortNames.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/shell/Console.h"
#include "ui/switching/CrosspointView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace tessivar::ui {

namespace {

// Returns true when the name is a frame-level step ("names:" or "protect:") and was handled here,
// even if it failed, so the caller presses nothing. False leaves the name to the active window.
bool prepareFrame(Console& console, const QString& name) {
    if (name.startsWith(QStringLiteral("names:"))) {
        // mid(6) skips "names:", so "names:/tmp/x" reads /tmp/x/inputs.csv and then
        // /tmp/x/outputs.csv.
        const QString folder = name.mid(6);
        for (PortKind kind : {PortKind::Input, PortKind::Output}) {
            const QString path =
                folder + (kind == PortKind::Input ? QStringLiteral("/inputs.csv")
                                                  : QStringLiteral("/outputs.csv"));
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "tessivar: --press: cannot read %s\n", qPrintable(path));
                // A missing file only skips that kind; the other kind is still read.
                continue;
            }
            NamesCsv read = parseNamesCsv(file.readAll().toStdString(), kind, 32767);
            // A parse error leaves that kind's names as they were; only a clean read replaces them
            // all.
            if (read.error)
                std::fprintf(stderr, "tessivar: %s line %d: %s\n", qPrintable(path),
                             read.error->line, read.error->message.c_str());
            else
                console.routing().names().replaceAll(kind, std::move(read.names));
        }
        return true;
    }
    if (name.startsWith(QStringLiteral("protect:"))) {
        console.routing().protection().setProtected(
            {static_cast<std::int16_t>(name.mid(8).toInt())}, true);
        return true;
    }
    return false;
}

void pressInActiveWindow(Console& console, const QString& name) {
    if (prepareFrame(console, name))
        return;
    // No window may be active, so every branch below checks active before using it.
    QMdiSubWindow* active = console.main().area()->activeSubWindow();
    if (name.startsWith(QStringLiteral("cell:"))) {
        CrosspointView* view =
            active && active->widget() ? active->widget()->findChild<CrosspointView*>() : nullptr;
        // "cell:3,7" clicks input 3, output 7 and then scrolls it into view; anything other than
        // two comma-separated parts is reported instead.
        const QStringList numbers = name.mid(5).split(QLatin1Char(','));
        if (view && numbers.size() == 2) {
            view->click(numbers[0].toInt(), numbers[1].toInt());
            view->ensureVisible(numbers[0].toInt(), numbers[1].toInt());
        } else {
            std::fprintf(stderr, "tessivar: --press: no crosspoint %s\n", qPrintable(name));
        }
        return;
    }
    if (name.startsWith(QStringLiteral("row:"))) {
        SpreadGridView* grid =
            active && active->widget() ? active->widget()->findChild<SpreadGridView*>() : nullptr;
        const int row = name.mid(4).toInt();
        // QString::toInt gives 0 for a non-number, so "row:x" fails the 1..maxRows check and is
        // reported.
        if (grid && row >= 1 && row <= grid->grid().maxRows())
            grid->grid().operatorActivateRow(row);
        else
            std::fprintf(stderr, "tessivar: --press: the active window has no row %d\n", row);
        return;
    }
    QWidget* window = active ? active->widget() : nullptr;
    // The object name lies between the prefix and the first '='. "text:txtLabel=Studio A" gives
    // the name mid(5, 13 - 5) = "txtLabel" and the text "Studio A". A name without '=' falls
    // through to the button search.
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (name.startsWith(QStringLiteral("text:")) && equals > 0) {
        auto* box = window ? window->findChild<QLineEdit*>(name.mid(5, equals - 5)) : nullptr;
        if (box)
            box->setText(name.mid(equals + 1));
        else
            std::fprintf(stderr, "tessivar: --press: the active window has no text box %s\n",
                         qPrintable(name));
        return;
    }
    if (name.startsWith(QStringLiteral("choose:")) && equals > 0) {
        auto* list = window ? window->findChild<QComboBox*>(name.mid(7, equals - 7)) : nullptr;
        // findText needs the whole entry text; with no list the index stays -1 and is reported.
        const int index = list ? list->findText(name.mid(equals + 1)) : -1;
        if (index >= 0)
            list->setCurrentIndex(index);
        else
            std::fprintf(stderr, "tessivar: --press: the active window cannot choose %s\n",
                         qPrintable(name));
        return;
    }
    QAbstractButton* button = window ? window->findChild<QAbstractButton*>(name) : nullptr;
    // A hidden button is refused, as the operator could not click it either.
    if (!button || !button->isVisible()) {
        std::fprintf(stderr, "tessivar: --press: the active window has no button %s\n",
                     qPrintable(name));
        return;
    }
    button->click();
}

// Holds the Console by reference, so the console must outlive the whole sequence; next is the
// index of the name to press next.
struct Turn {
    Console& console;
    QStringList names;
    PressSteps steps;
    int next = 0;
};

void pressNext(const std::shared_ptr<Turn>& turn) {
    // An empty list calls done at once, with no timer.
    if (turn->next >= turn->names.size()) {
        if (turn->steps.done)
            turn->steps.done();
        return;
    }
    // The timer's context is the main window, so if that window is destroyed first the pending
    // step never runs and done is never called.
    QTimer::singleShot(turn->steps.spacingMs, &turn->console.main(), [turn] {
        // next is advanced before the press, so the later pressNext sees the following name.
        const QString name = turn->names[turn->next++];
        if (turn->steps.pressing)
            turn->steps.pressing(name);
        if (name.startsWith(QStringLiteral("wait:"))) {
            // "wait:1500" reports pressed after 1500 ms; the next step still adds spacingMs on top
            // of that.
            QTimer::singleShot(name.mid(5).toInt(), &turn->console.main(), [turn, name] {
                if (turn->steps.pressed)
                    turn->steps.pressed(name);
                pressNext(turn);
            });
            return;
        }
        pressInActiveWindow(turn->console, name);
        // What the press asked of the frame was posted to the engine before this: once the
        // engine is idle it has been done and handed back.
        // Twice: what came back may have asked for more (a take's read-back).
        turn->console.engine().whenIdle([turn, name] {
            turn->console.engine().whenIdle([turn, name] {
                if (turn->steps.pressed)
                    turn->steps.pressed(name);
                // pressNext only schedules a timer or calls done, so the stack does not grow with
                // the number of names.
                pressNext(turn);
            });
        });
    });
}

} // namespace

// Returns at once; the names are copied into the Turn, so the caller's list may change afterwards.
void pressInTurn(Console& console, const QStringList& names, PressSteps steps) {
    pressNext(std::make_shared<Turn>(Turn{console, names, std::move(steps)}));
}

} // namespace tessivar::ui
