/*
 * Checks the operator prompts against real Qt dialogs. Each test arranges, before the blocking
 * call, a zero-interval timer that fires inside the dialog's own event loop, finds the active
 * modal widget, records its title, text, icon and buttons, and then clicks a button, closes the
 * dialog or presses Return. Parameterised cases cover `ask` over button sets and icons and
 * `choose` over two captions; single tests cover default buttons, the list question from `pick`,
 * `QtPromptPresenter`'s non-blocking boxes with callback answers, and `AnsweringPrompt`'s log.
 */
#include "ui/base/QtOperatorPrompt.h"

#include "platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// What the operator saw in the box.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only buttons visible to the box are listed, with '&' mnemonics removed so "&OK" compares as
    // "OK".
    QStringList visibleButtons;
};

// Runs `act` on the modal box as soon as it is up, recording what it shows.
class BoxOperator {
public:
    // The timer starts at once but fires only when an event loop runs, in practice inside the
    // box's modal loop. Until a box is the active modal widget, each timeout returns early and
    // retries on the next pass, so the operator must be built before the call that opens the box.
    explicit BoxOperator(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before acting so that `act` runs once; a later box within the same test is
            // left alone.
            timer_.stop();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                if (b->isVisibleTo(box))
                    seen.visibleButtons << b->text().remove('&');
            // Runs after recording, so `seen` shows the box as it first appeared, before the click
            // or close changes it.
            act_(*box);
        });
        timer_.start();
    }
    // Stays default-constructed if no box ever appeared, so the title checks fail with an empty
    // string.
    SeenBox seen;

private:
    std::function<void(QMessageBox&)> act_;
    // Destroyed with the operator; the timeout lambda captures `this`, so the operator must
    // outlive the blocking call.
    QTimer timer_;
};

// The standard button named must be one the box shows.
std::function<void(QMessageBox&)> press(QMessageBox::StandardButton which) {
    return [which](QMessageBox& box) { box.button(which)->click(); };
}

// `name` becomes the test's suffix through the name generator, so each must be unique and a valid
// identifier.
struct AskCase {
    const char* name;
    PromptButtons buttons;
    PromptIcon icon;
    QMessageBox::StandardButton pressed; // NoButton: the box is closed instead
    PromptAnswer expected;
    QMessageBox::Icon expectedIcon;
    // Compared as a set: the count and then membership, with no check of order.
    QStringList expectedButtons;
};

class QtOperatorPromptAsk : public ::testing::TestWithParam<AskCase> {
protected:
    // A QApplication must exist before any widget is made.
    void SetUp() override { testing::ensureQtApplication(); }
};

TEST_P(QtOperatorPromptAsk, ShowsTheBoxAndReportsTheAnswer) {
    const AskCase& c = GetParam();
    // NoButton chooses closing the box rather than pressing a button; for example, ClosedYesNoIsNo
    // expects No.
    BoxOperator op(c.pressed == QMessageBox::NoButton
                       ? std::function<void(QMessageBox&)>([](QMessageBox& b) { b.close(); })
                       : press(c.pressed));
    QtOperatorPrompt prompt;
    // `ask` blocks until the box closes; the operator's timer does its work inside that call.
    EXPECT_EQ(prompt.ask("Output card 3 has gone offline", c.buttons, c.icon, "Tessivar"),
              c.expected);
    EXPECT_EQ(op.seen.title, "Tessivar");
    EXPECT_EQ(op.seen.text, "Output card 3 has gone offline");
    EXPECT_EQ(op.seen.icon, c.expectedIcon);
    // With no duplicates, the equal count plus each expected caption being present means the same
    // set.
    EXPECT_EQ(op.seen.visibleButtons.size(), c.expectedButtons.size());
    for (const QString& b : c.expectedButtons)
        EXPECT_TRUE(op.seen.visibleButtons.contains(b)) << b.toStdString();
}

// Icons are mapped as listed, for example Exclamation to Warning. A closed YesNo box answers No
// and a closed OkCancel box answers Cancel.
INSTANTIATE_TEST_SUITE_P(Boxes, QtOperatorPromptAsk,
                         ::testing::Values(AskCase{"PlainOk",
                                                   PromptButtons::Ok,
                                                   PromptIcon::None,
                                                   QMessageBox::Ok,
                                                   PromptAnswer::Ok,
                                                   QMessageBox::NoIcon,
                                                   {"OK"}},
                                           AskCase{"ExclamationIsWarning",
                                                   PromptButtons::Ok,
                                                   PromptIcon::Exclamation,
                                                   QMessageBox::Ok,
                                                   PromptAnswer::Ok,
                                                   QMessageBox::Warning,
                                                   {"OK"}},
                                           AskCase{"CriticalIcon",
                                                   PromptButtons::Ok,
                                                   PromptIcon::Critical,
                                                   QMessageBox::Ok,
                                                   PromptAnswer::Ok,
                                                   QMessageBox::Critical,
                                                   {"OK"}},
                                           AskCase{"InformationIcon",
                                                   PromptButtons::Ok,
                                                   PromptIcon::Information,
                                                   QMessageBox::Ok,
                                                   PromptAnswer::Ok,
                                                   QMessageBox::Information,
                                                   {"OK"}},
                                           AskCase{"Yes",
                                                   PromptButtons::YesNo,
                                                   PromptIcon::Question,
                                                   QMessageBox::Yes,
                                                   PromptAnswer::Yes,
                                                   QMessageBox::Question,
                                                   {"Yes", "No"}},
                                           AskCase{"No",
                                                   PromptButtons::YesNo,
                                                   PromptIcon::Question,
                                                   QMessageBox::No,
                                                   PromptAnswer::No,
                                                   QMessageBox::Question,
                                                   {"Yes", "No"}},
                                           AskCase{"ClosedYesNoIsNo",
                                                   PromptButtons::YesNo,
                                                   PromptIcon::None,
                                                   QMessageBox::NoButton,
                                                   PromptAnswer::No,
                                                   QMessageBox::NoIcon,
                                                   {"Yes", "No"}},
                                           AskCase{"OkOfOkCancel",
                                                   PromptButtons::OkCancel,
                                                   PromptIcon::None,
                                                   QMessageBox::Ok,
                                                   PromptAnswer::Ok,
                                                   QMessageBox::NoIcon,
                                                   {"OK", "Cancel"}},
                                           AskCase{"Cancel",
                                                   PromptButtons::OkCancel,
                                                   PromptIcon::None,
                                                   QMessageBox::Cancel,
                                                   PromptAnswer::Cancel,
                                                   QMessageBox::NoIcon,
                                                   {"OK", "Cancel"}},
                                           AskCase{"ClosedOkCancelIsCancel",
                                                   PromptButtons::OkCancel,
                                                   PromptIcon::None,
                                                   QMessageBox::NoButton,
                                                   PromptAnswer::Cancel,
                                                   QMessageBox::NoIcon,
                                                   {"OK", "Cancel"}}),
                         [](const auto& param) { return param.param.name; });

// `expected` is the pressed index, 0 or 1, and -1 when the box is closed.
struct ChooseCase {
    const char* name;
    int buttonIndex; // which caption to press; -1: close the box
    int expected;
};

class QtOperatorPromptChoose : public ::testing::TestWithParam<ChooseCase> {
protected:
    void SetUp() override { testing::ensureQtApplication(); }
};

TEST_P(QtOperatorPromptChoose, ShowsBothCaptionsAndReportsTheChoice) {
    const ChooseCase& c = GetParam();
    // `c` is captured by reference; GetParam's object lives for the whole test.
    BoxOperator op([&c](QMessageBox& box) {
        if (c.buttonIndex < 0) {
            box.close();
            return;
        }
        // Any index other than 0 presses "Leave".
        const QString caption = c.buttonIndex == 0 ? "Take over" : "Leave";
        // Compares the raw button text, so a caption with a '&' mnemonic would not match.
        for (QAbstractButton* b : box.buttons())
            if (b->text() == caption)
                b->click();
    });
    QtOperatorPrompt prompt;
    EXPECT_EQ(prompt.choose("Controller", "The controller is standby.", "Take over", "Leave"),
              c.expected);
    EXPECT_EQ(op.seen.title, "Controller");
    EXPECT_EQ(op.seen.text, "The controller is standby.");
    // Unlike the `ask` cases, order matters here: the first caption comes before the second.
    EXPECT_EQ(op.seen.visibleButtons, (QStringList{"Take over", "Leave"}));
}

INSTANTIATE_TEST_SUITE_P(Choices, QtOperatorPromptChoose,
                         ::testing::Values(ChooseCase{"First", 0, 0}, ChooseCase{"Second", 1, 1},
                                           ChooseCase{"Closed", -1, -1}),
                         [](const auto& param) { return param.param.name; });

// Enter presses the button the question names as its default: a question whose Yes turns
// something off or loses work answers No to a key pressed out of habit.
TEST(QtOperatorPrompt, EnterPressesTheDefaultButtonTheQuestionNames) {
    testing::ensureQtApplication();
    struct Case {
        PromptButtons buttons;
        std::optional<PromptAnswer> byDefault; // none: the box's own choice
        PromptAnswer expected;
    } cases[] = {
        {PromptButtons::YesNo, std::nullopt, PromptAnswer::Yes},
        {PromptButtons::YesNo, PromptAnswer::Yes, PromptAnswer::Yes},
        {PromptButtons::YesNo, PromptAnswer::No, PromptAnswer::No},
        {PromptButtons::OkCancel, std::nullopt, PromptAnswer::Ok},
        {PromptButtons::OkCancel, PromptAnswer::Cancel, PromptAnswer::Cancel},
        {PromptButtons::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
    };
    // A fresh operator and prompt for each case, so each timer acts on its own box.
    for (const Case& c : cases) {
        // Return activates the box's default button, whichever that is.
        BoxOperator op([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        QtOperatorPrompt prompt;
        // Without `byDefault`, the overload that omits it is called; the box's own choice gives
        // Yes for YesNo and Ok for OkCancel.
        const PromptAnswer answer =
            c.byDefault ? prompt.ask("Turn it OFF?", c.buttons, PromptIcon::None, "T", *c.byDefault)
                        : prompt.ask("Turn it OFF?", c.buttons, PromptIcon::None, "T");
        EXPECT_EQ(answer, c.expected) << static_cast<int>(c.expected);
    }
}

// The list question: its take button gives the choice selected, its other button and a box
// closed another way give none.
TEST(QtOperatorPrompt, PickGivesTheChoiceSelectedOrNone) {
    testing::ensureQtApplication();
    // Choices are set by their text below, so the expected index is the position in this vector.
    const std::vector<std::string> choices{"10.20.30.40: 2 names", "COM7: 2 protected outputs"};
    struct Case {
        int selected;
        const char* press; // nullptr: the box is closed
        int expected;
    } cases[] = {
        {0, "Same Frame", 0}, {1, "Same Frame", 1}, {1, "Another Frame", -1}, {1, nullptr, -1}};
    for (const Case& c : cases) {
        QStringList captions;
        QString label;
        // The same timer pattern written inline, since BoxOperator only looks for a QMessageBox.
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer.stop();
            label = dialog->labelText();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                captions << b->text().remove('&');
            // Selects the choice before any button is pressed, so a close still follows a
            // selection.
            dialog->setTextValue(QString::fromStdString(choices[c.selected]));
            if (!c.press) {
                dialog->close();
                return;
            }
            // Matched after removing '&', as the captions are collected.
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text().remove('&') == QString::fromUtf8(c.press))
                    b->click();
        });
        timer.start();
        QtOperatorPrompt prompt;
        // The failure message names the selected index and the button pressed, or "closed".
        EXPECT_EQ(prompt.pick("Which Frame?", "Is it one of these frames?", choices, "Same Frame",
                              "Another Frame"),
                  c.expected)
            << c.selected << (c.press ? c.press : "closed");
        EXPECT_EQ(label, QStringLiteral("Is it one of these frames?"));
        EXPECT_TRUE(captions.contains(QStringLiteral("Same Frame")));
        EXPECT_TRUE(captions.contains(QStringLiteral("Another Frame")));
    }
}

// The engine's boxes do not hold the console; their default button is the one asked for too.
TEST(QtPromptPresenter, EnterPressesTheDefaultButtonTheQuestionNames) {
    testing::ensureQtApplication();
    for (PromptAnswer byDefault : {PromptAnswer::Yes, PromptAnswer::No}) {
        // Each round gets a new box and presenter, and the default alternates between Yes and No.
        engine::PromptBox box;
        box.message = "Output card 3 is currently ON.  Do you want to turn it OFF?";
        box.buttons = PromptButtons::YesNo;
        box.title = "Tessivar";
        box.byDefault = byDefault;
        QtPromptPresenter presenter;
        std::optional<int> answered;
        // `present` returns without waiting; the answer arrives later through this callback.
        presenter.present(box, [&answered](int answer) { answered = answer; });
        QMessageBox* shown = nullptr;
        // The box is found among the visible top-level widgets, since the presenter was given no
        // window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                shown = b;
        ASSERT_NE(shown, nullptr);
        QTest::keyClick(shown, Qt::Key_Return);
        // Waits because the answer can arrive only once events are processed after the key press.
        ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered.has_value(); }));
        // The callback's int equals the PromptAnswer value cast to int.
        EXPECT_EQ(*answered, static_cast<int>(byDefault));
        // Deletes objects scheduled for deferred deletion, so this round's box does not linger for
        // the next round's search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An engine box belongs to the window the console names, and one destroyed without an answer
// (its window went first) answers with the choice that changes nothing, once: whatever asked
// never waits for good.
TEST(QtPromptPresenter, ABoxDestroyedUnansweredAnswersWithTheChoiceThatChangesNothing) {
    testing::ensureQtApplication();
    // `safe` is the answer that changes nothing for each button set; a choice box answers -1.
    const struct {
        PromptButtons buttons;
        bool choice;
        int safe;
    } cases[] = {{PromptButtons::Ok, false, static_cast<int>(PromptAnswer::Ok)},
                 {PromptButtons::YesNo, false, static_cast<int>(PromptAnswer::No)},
                 {PromptButtons::OkCancel, false, static_cast<int>(PromptAnswer::Cancel)},
                 {PromptButtons::Ok, true, -1}};
    for (const auto& c : cases) {
        // The window is owned here and deleted below; the presenter reaches it only through the
        // lambda.
        auto* window = new QWidget;
        QtPromptPresenter presenter([window] { return window; });
        engine::PromptBox box;
        box.message = "Output card 3 has gone offline";
        box.buttons = c.buttons;
        box.isChoice = c.choice;
        box.first = "Back";
        box.second = "Cancel";
        std::vector<int> answers;
        presenter.present(box, [&answers](int answer) { answers.push_back(answer); });
        // Finding the box as a child of the window shows that the box was parented to it.
        QMessageBox* shown = window->findChild<QMessageBox*>();
        ASSERT_NE(shown, nullptr) << "the box belongs to the window it was given";
        // Deleting the window destroys the unanswered box. The vector comparison checks for
        // exactly one answer with the safe value.
        delete window;
        EXPECT_EQ(answers, std::vector<int>{c.safe});
    }
    // Closed by its button, then destroyed: one answer, the button's.
    QtPromptPresenter presenter;
    engine::PromptBox box;
    box.message = "Make it active?";
    box.buttons = PromptButtons::YesNo;
    std::vector<int> answers;
    presenter.present(box, [&answers](int answer) { answers.push_back(answer); });
    QMessageBox* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            shown = b;
    ASSERT_NE(shown, nullptr);
    shown->button(QMessageBox::Yes)->click();
    // After the click, destroying the box through deferred deletion adds no second answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, std::vector<int>{static_cast<int>(PromptAnswer::Yes)});
}

// The soak's operator: every box is logged, held open with its own event loop running (so
// timers fire inside it, as inside a real box) and answered with the choice that changes
// nothing.
TEST(AnsweringPrompt, LogsHoldsAndAnswersEveryBoxHarmlessly) {
    testing::ensureQtApplication();
    const std::string path = ::testing::TempDir() + "answered-boxes.log";
    // Removed first so that lines from an earlier run cannot be read back below.
    std::remove(path.c_str());
    // Zero hold time keeps the test quick; the boxes still run their own event loop.
    AnsweringPrompt prompt(path, std::chrono::milliseconds(0));
    int firedInside = 0;
    // Each single-shot is counted only if an event loop runs during the next prompt call; four
    // calls give the count of 4 checked below.
    auto fireInside = [&] { QTimer::singleShot(0, [&] { ++firedInside; }); };

    fireInside();
    prompt.tell("Output card 3 has gone offline");
    fireInside();
    // Answered with the harmless choice, so the yes/no question gives false.
    EXPECT_FALSE(prompt.askYesNo("The connected controller is not active.  Do you want to make "
                                 "it active?"));
    fireInside();
    EXPECT_EQ(prompt.ask("x", PromptButtons::OkCancel, PromptIcon::None, "T"),
              PromptAnswer::Cancel);
    fireInside();
    // A choice box is answered with -1, as when it is closed.
    EXPECT_EQ(prompt.choose("Are you sure you want to exit?", "To continue", "Back", "Cancel"), -1);
    EXPECT_EQ(firedInside, 4);

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1)); // after the time stamp
    // Each line is the title in brackets and then the message. `tell` and `askYesNo` log with the
    // title "Tessivar", while `ask` and `choose` use the title they were given.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[Tessivar] Output card 3 has gone offline",
                         "[Tessivar] The connected controller is not active.  Do you want to "
                         "make it active?",
                         "[T] x", "[Are you sure you want to exit?] To continue"}));
}

} // namespace
} // namespace tessivar
