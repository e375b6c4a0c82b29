/*
 * Reads which cards the frame holds, category by category. A roll call gives each category's
 * count, then each numbered card gets a record whose status is read at once. Every list keeps
 * index 0 empty, so card n sits at index n. image copies the lists as detached records for another
 * owner, and adopt, adoptCard and adoptFrameRecord set lists and records from outside without
 * asking the frame. The lookups return null for any number the list does not hold.
 */
#include "monitor/clsCardInventory.h"

#include "commands/CardCategories.h"
#include "commands/clsControllerCommands.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorPorts.h"

namespace tessivar {

// Only numbers 1 to size-1 are held: a list of size 4 holds cards 1–3, so 0 and 4 both give null,
// as does an empty slot.
clsQuorvelBoard* cardAt(const clsCardInventory::CardList& list, std::int16_t number) {
    if (number < 1 || static_cast<std::size_t>(number) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(number)].get();
}

// Keeps only pointers; the channel, commands and timer must outlive the inventory.
clsCardInventory::clsCardInventory(ICommandChannel& channel, clsControllerCommands& commands,
                                   IPollTimer& timer)
    : channel_(&channel), commands_(&commands), timer_(&timer) {}

// Given no channel, commands or timer; its lists come only through the adopt calls.
clsCardInventory::clsCardInventory() = default;

namespace {

// Each record is copied through detached(). Empty slots stay empty, so the index layout, including
// the empty index 0, carries over.
clsCardInventory::CardList copies(const clsCardInventory::CardList& list) {
    clsCardInventory::CardList out;
    out.reserve(list.size());
    for (const auto& record : list)
        out.push_back(record ? std::make_shared<clsQuorvelBoard>(record->detached()) : nullptr);
    return out;
}

} // namespace

// Each list is taken together with its count. The frame record is copied only when there is one,
// so an image may have none.
clsCardInventory::Image clsCardInventory::image() const {
    Image i;
    i.inputs = copies(inputCards_);
    i.outputs = copies(outputCards_);
    i.matrices = copies(matrixCards_);
    i.power = copies(powerCards_);
    i.outputOptions = copies(outputOptionCards_);
    i.inputCount = inputCount_;
    i.outputCount = outputCount_;
    i.matrixCount = matrixCount_;
    i.powerCount = powerCount_;
    i.outputOptionCount = outputOptionCount_;
    if (frameRecord_)
        i.frame = std::make_shared<clsQuorvelBoard>(frameRecord_->detached());
    i.pollInterval = pollInterval_;
    i.remembered = remembered_;
    return i;
}

// Replaces every list, count, the frame record and the remembered slots whole; an image without a
// frame clears it.
void clsCardInventory::adopt(Image image) {
    inputCards_ = std::move(image.inputs);
    outputCards_ = std::move(image.outputs);
    matrixCards_ = std::move(image.matrices);
    powerCards_ = std::move(image.power);
    outputOptionCards_ = std::move(image.outputOptions);
    inputCount_ = image.inputCount;
    outputCount_ = image.outputCount;
    matrixCount_ = image.matrixCount;
    powerCount_ = image.powerCount;
    outputOptionCount_ = image.outputOptionCount;
    frameRecord_ = std::move(image.frame);
    pollInterval_ = image.pollInterval;
    remembered_ = std::move(image.remembered);
}

// Collects the type and number of every valid record in the five lists; the frame record is left
// out, and a repeated pair counts once.
CardMemory::Slots clsCardInventory::answering() const {
    CardMemory::Slots slots;
    for (const CardList* list :
         {&inputCards_, &outputCards_, &matrixCards_, &powerCards_, &outputOptionCards_})
        for (const auto& record : *list)
            if (record && record->isBoardValid())
                slots.insert({record->boardType(), record->boardIndex()});
    return slots;
}

// An unknown category is ignored. Any known category other than input, output, matrix or power
// goes to the output options. A number outside the list's present size leaves the list unchanged,
// because the list never grows here.
void clsCardInventory::adoptCard(const std::string& category, std::int16_t number, CardPtr record) {
    const CardCategoryInfo* info = findCardCategory(category);
    if (!info)
        return;
    CardList* list = &outputOptionCards_;
    if (info->word == kCategoryInput)
        list = &inputCards_;
    else if (info->word == kCategoryOutput)
        list = &outputCards_;
    else if (info->word == kCategoryMatrix)
        list = &matrixCards_;
    else if (info->word == kCategoryPower)
        list = &powerCards_;
    if (number >= 1 && static_cast<std::size_t>(number) < list->size())
        (*list)[static_cast<std::size_t>(number)] = std::move(record);
}

void clsCardInventory::adoptFrameRecord(CardPtr record) {
    frameRecord_ = std::move(record);
}

// Clears the back reference of every record, frame included, since windows may still hold them.
clsCardInventory::~clsCardInventory() {
    // Records that outlive the inventory in a window must not reach back into it.
    for (CardList* list :
         {&inputCards_, &outputCards_, &matrixCards_, &powerCards_, &outputOptionCards_})
        for (auto& record : *list)
            if (record)
                record->setCardDirectory(nullptr);
    if (frameRecord_)
        frameRecord_->setCardDirectory(nullptr);
}

clsCardInventory::CardList clsCardInventory::takeCategory(const std::string& category,
                                                          std::int16_t& count) {
    // A negative roll call counts as no cards.
    std::int16_t n = commands_->getRollCall(category);
    if (n < 0)
        n = 0;
    count = n;
    // Index 0 is the empty slot that lets card i sit at index i.
    CardList list(1);
    list.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int16_t i = 1; i <= n; ++i) {
        auto record = std::make_shared<clsQuorvelBoard>(*channel_, this);
        record->boardType(category);
        record->boardIndex(i);
        list.push_back(record);
        // Progress is reported before the card's status is read, as card i of n.
        if (progress_)
            progress_(category, i, n);
        record->updateStatus();
    }
    return list;
}

void clsCardInventory::InitCardArrays() {
    if (!channel_)
        return; // a mirror holds what it is given
    // The lists are replaced whole, each with its count, so a reader between two categories
    // never sees a count that does not match its list.
    inputCards_.assign(1, nullptr);
    outputCards_.assign(1, nullptr);
    matrixCards_.assign(1, nullptr);
    powerCards_.assign(1, nullptr);
    inputCount_ = outputCount_ = matrixCount_ = powerCount_ = 0;

    // Verbose is turned off before any roll call.
    channel_->turnOffVerbose();

    std::int16_t count = 0;
    // Categories go input, output, matrix, power, then output option. Each list and its count are
    // set only once that category has been read. The output option list is not reset above, so it
    // keeps its old records until its turn.
    CardList list = takeCategory(std::string(kCategoryInput), count);
    inputCards_ = std::move(list);
    inputCount_ = count;
    list = takeCategory(std::string(kCategoryOutput), count);
    outputCards_ = std::move(list);
    outputCount_ = count;
    list = takeCategory(std::string(kCategoryMatrix), count);
    matrixCards_ = std::move(list);
    matrixCount_ = count;
    list = takeCategory(std::string(kCategoryPower), count);
    powerCards_ = std::move(list);
    powerCount_ = count;
    list = takeCategory(std::string(kCategoryOutputOption), count);
    outputOptionCards_ = std::move(list);
    outputOptionCount_ = count;

    // The frame record is set only after its type information has been read.
    auto frame = std::make_shared<clsQuorvelBoard>(*channel_, this);
    frame->getFrameTypeInfo();
    frameRecord_ = std::move(frame);

    // The timer starts with pollInterval_ only once the whole inventory is read.
    timer_->setInterval(pollInterval_);
    timer_->start(pollInterval_);
}

// An unknown category gives null; a known one other than the four named goes to the output
// options, as in adoptCard.
clsQuorvelBoard* clsCardInventory::card(const std::string& category, std::int16_t number) const {
    const CardCategoryInfo* info = findCardCategory(category);
    if (!info)
        return nullptr;
    if (info->word == kCategoryInput)
        return cardAt(inputCards_, number);
    if (info->word == kCategoryOutput)
        return cardAt(outputCards_, number);
    if (info->word == kCategoryMatrix)
        return cardAt(matrixCards_, number);
    if (info->word == kCategoryPower)
        return cardAt(powerCards_, number);
    return cardAt(outputOptionCards_, number);
}

clsQuorvelBoard* clsCardInventory::inputCard(std::int16_t number) const {
    return cardAt(inputCards_, number);
}
clsQuorvelBoard* clsCardInventory::outputCard(std::int16_t number) const {
    return cardAt(outputCards_, number);
}
clsQuorvelBoard* clsCardInventory::matrixCard(std::int16_t number) const {
    return cardAt(matrixCards_, number);
}
clsQuorvelBoard* clsCardInventory::powerCard(std::int16_t number) const {
    return cardAt(powerCards_, number);
}
clsQuorvelBoard* clsCardInventory::outputOptionCard(std::int16_t number) const {
    return cardAt(outputOptionCards_, number);
}

} // namespace tessivar
