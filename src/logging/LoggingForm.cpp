/*
 * Keeps the state of the file logging window without widgets and turns each operator edit or click
 * into calls on the log file writer and the logging selection. open clears every box and then
 * fills them: names from the settings store through the writer, category boxes and selection texts
 * from the store, and enable boxes from the writer. Each fill runs the operator's own reaction,
 * but only when the value differs from what the form holds. Enabling or disabling a log writes a
 * header or footer through mark, either to the function given to setMarks or straight to the
 * writer.
 */
#include "logging/LoggingForm.h"

#include "common/OperatorPrompt.h"
#include "common/SettingsStore.h"
#include "link/modUtilities.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"

namespace tessivar {

namespace {
constexpr const char* kSection = "Parms";
// Both key lists are indexed by Category, so their order must stay Inputs, Outputs, Matrices,
// Power.
constexpr const char* kFlagKeys[] = {"LogInputs", "LogOutputs", "LogMatrices", "LogPower"};
constexpr const char* kSelectionKeys[] = {"WhichInputs", "WhichOutputs", "WhichMatrices",
                                          "WhichPower"};
constexpr const char* kNoNameMessage = "Please Enter a valid log file name.";

// A category is checked when its stored number is 1 (also written as " 1" or "1.0").
bool storedFlag(const std::string& stored) {
    // An empty optional, or any number but 1 such as "0" or "2", leaves the box unchecked.
    const auto number = leadingNumber(stored);
    return number && *number == 1.0;
}
} // namespace

LoggingForm::LoggingForm(clsLogFile& logFile, clsLogging& logging, ISettingsStore& settings,
                         IOperatorPrompt& prompt)
    : logFile_(logFile), logging_(logging), settings_(settings), prompt_(prompt) {}

std::string LoggingForm::folderText() const {
    return "Log files are written to: " + logFile_.folder();
}

void LoggingForm::open() {
    // Clearing first makes each fill compare against an empty form: a stored name, text or checked
    // box then counts as a change and its reaction runs, while a stored empty name or unchecked
    // box runs none.
    simpleName_.clear();
    detailName_.clear();
    simpleEnable_ = detailEnable_ = false;
    categoryChecked_.fill(false);
    for (auto& text : selection_)
        text.clear();

    fillSimpleName(logFile_.SimpleLogFileName());
    fillDetailName(logFile_.DetailLogFileName());
    for (int c = Inputs; c <= Power; ++c)
        fillCategory(static_cast<Category>(c),
                     storedFlag(settings_.get(kSection, kFlagKeys[c], "0")));
    for (int c = Inputs; c <= Power; ++c)
        fillSelection(static_cast<Category>(c), settings_.get(kSection, kSelectionKeys[c], ""));
    // A checked category applies its text once more, so an empty text selects every card.
    for (int c = Inputs; c <= Power; ++c)
        if (categoryChecked_[static_cast<std::size_t>(c)])
            applySelection(static_cast<Category>(c), selection_[static_cast<std::size_t>(c)]);
    // Run after the names are filled, because a click while the name is empty only prompts the
    // operator. When the writer is already enabled, opening the window runs the click, which
    // writes a header mark again if the name is set.
    if (logFile_.SimpleLogEnable() != simpleEnable_)
        clickSimpleEnable(logFile_.SimpleLogEnable());
    if (logFile_.DetailLogEnable() != detailEnable_)
        clickDetailEnable(logFile_.DetailLogEnable());
}

void LoggingForm::editSimpleName(const std::string& text) {
    simpleName_ = text;
    logFile_.setSimpleFileName(text);
}

void LoggingForm::editDetailName(const std::string& text) {
    detailName_ = text;
    logFile_.setDetailFileName(text);
}

void LoggingForm::clickSimpleEnable(bool checked) {
    simpleEnable_ = checked;
    // The box keeps the operator's tick even when the name is empty, although nothing is enabled
    // and no mark is written.
    if (simpleName_.empty()) {
        prompt_.tell(kNoNameMessage);
        return;
    }
    logging_.simpleLog(checked);
    logFile_.SimpleLogEnable(checked);
    // The name is handed to the writer again so that the settings store holds the name the header
    // is written under.
    logFile_.setSimpleFileName(simpleName_);
    mark(checked ? LogFileMark::SimpleHeader : LogFileMark::SimpleFooter);
}

void LoggingForm::clickDetailEnable(bool checked) {
    detailEnable_ = checked;
    if (detailName_.empty()) {
        prompt_.tell(kNoNameMessage);
        return;
    }
    logging_.detailLog(checked);
    logFile_.DetailLogEnable(checked);
    logFile_.setDetailFileName(detailName_);
    mark(checked ? LogFileMark::DetailHeader : LogFileMark::DetailFooter);
}

void LoggingForm::mark(LogFileMark which) {
    if (marks_)
        marks_(which);
    else
        writeMark(logFile_, which);
}

void LoggingForm::clickCategory(Category category, bool checked) {
    // Indexing by the enum relies on Inputs through Power being 0..3.
    categoryChecked_[category] = checked;
    switch (category) {
    case Inputs:
        logging_.logInputs(checked);
        break;
    case Outputs:
        logging_.logOutputs(checked);
        break;
    case Matrices:
        logging_.logMatrices(checked);
        break;
    case Power:
        logging_.logPower(checked);
        break;
    }
}

void LoggingForm::editSelection(Category category, const std::string& text) {
    selection_[category] = text;
    applySelection(category, text);
}

void LoggingForm::applySelection(Category category, const std::string& text) {
    switch (category) {
    case Inputs:
        logging_.setInputsToLog(text);
        break;
    case Outputs:
        logging_.setOutputsToLog(text);
        break;
    case Matrices:
        logging_.setMatricesToLog(text);
        break;
    case Power:
        logging_.setPowerToLog(text);
        break;
    }
}

void LoggingForm::fillSimpleName(const std::string& text) {
    // The comparison is with the form's own copy, not the writer's, so a fill is a no-op when the
    // box already shows the text.
    if (text != simpleName_)
        editSimpleName(text);
}

void LoggingForm::fillDetailName(const std::string& text) {
    if (text != detailName_)
        editDetailName(text);
}

void LoggingForm::fillCategory(Category category, bool checked) {
    if (checked != categoryChecked_[category])
        clickCategory(category, checked);
}

void LoggingForm::fillSelection(Category category, const std::string& text) {
    if (text != selection_[category])
        editSelection(category, text);
}

} // namespace tessivar
