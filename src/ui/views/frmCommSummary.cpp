/*
 * Lays out one band per communication group (caption, LED and a grid drawn from form_'s grid for
 * that band) and a band of buttons. The buttons, and a row's Clear press, call form_ through
 * guarded. load() and refresh() first let form_ load or tick and then recolour the LEDs from
 * form_. Each resize asks commSummaryLayout where the bands and the button band go.
 */
#include "ui/views/frmCommSummary.h"

#include "ui/views/frmSummary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

// The room kept left of each grid for its caption and LED; the spacer makes up the difference, so
// every grid starts at the same x whatever its caption's width.
constexpr int kCaptionWidth = 90;

// Indexed by band, in the same order as commBand() and form_.grid().
const char* const kGridNames[kCommBands] = {"fpSpreadInput", "fpSpreadOutput", "fpSpreadMatrix",
                                            "fpSpreadPower"};

} // namespace

frmCommSummary::frmCommSummary(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmCommSummary"), parent),
      form_(context.inventory, frameCalls()) {
    setWindowTitle(QStringLiteral("Communication Summary"));
    for (int band = 0; band < kCommBands; ++band) {
        const auto i = static_cast<std::size_t>(band);
        auto* box = new QWidget(this);
        auto* caption = new QLabel(QString::fromLatin1(commBand(band).label), box);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto* led = new LedIndicator(box);
        led->setColour(form_.led(band));
        auto* grid = new SpreadGridView(form_.grid(band), box);
        grid->setObjectName(QString::fromLatin1(kGridNames[band]));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fitColumns(*grid);

        auto* side = new QVBoxLayout;
        side->setContentsMargins(0, 0, 0, 0);
        side->addWidget(caption);
        side->addWidget(led);
        side->addStretch(1);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addLayout(side);
        row->addSpacing(kCaptionWidth - caption->sizeHint().width());
        row->addWidget(grid, 1);

        // A press of a row's "Clear" may wait on the link and raise a box.
        auto& pressed = form_.grid(band).events().buttonPressed;
        // The lambda copies the form's current handler into inner before the assignment replaces
        // it, so a press still reaches the form's handler, now run inside guarded.
        pressed = [this, inner = pressed](int col, int r) { guarded([&] { inner(col, r); }); };

        bands.at(i) = box;
        captions.at(i) = caption;
        leds.at(i) = led;
        grids.at(i) = grid;
    }

    buttonBand = new QWidget(this);
    cmdListenA = new QPushButton(QStringLiteral("Listen to Port A"), buttonBand);
    cmdListenB = new QPushButton(QStringLiteral("Listen to Port B"), buttonBand);
    cmdClearAll = new QPushButton(QStringLiteral("Clear ALL Errors"), buttonBand);
    auto* buttons = new QHBoxLayout(buttonBand);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdListenA, cmdListenB, cmdClearAll}) {
        // Auto-default is off, so none of these buttons becomes the default button when it takes
        // focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->setAlignment(Qt::AlignTop);
    connect(cmdListenA, &QPushButton::clicked, this,
            [this] { guarded([this] { form_.cmdListenA(); }); });
    connect(cmdListenB, &QPushButton::clicked, this,
            [this] { guarded([this] { form_.cmdListenB(); }); });
    connect(cmdClearAll, &QPushButton::clicked, this,
            [this] { guarded([this] { form_.cmdClearAll(); }); });
    // Opens one band wide plus 40 pixels of margin and 800 pixels high.
    resize(bandWidth() + 40, 800);
}

int frmCommSummary::bandWidth() const {
    // The first grid's natural width stands for every band's grid.
    return kCaptionWidth + naturalGridWidth(*grids[0]);
}

void frmCommSummary::load() {
    form_.load();
    showLeds();
}

void frmCommSummary::refresh() {
    form_.tick();
    showLeds();
}

void frmCommSummary::showLeds() {
    for (int band = 0; band < kCommBands; ++band)
        leds.at(static_cast<std::size_t>(band))->setColour(form_.led(band));
}

void frmCommSummary::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    const auto places =
        commSummaryLayout(event->size().width(), event->size().height(), bandWidth());
    // The loop runs kCommBands + 1 times: the last place goes to the button band, so the layout
    // must return at least that many rectangles, or at() throws.
    for (int band = 0; band <= kCommBands; ++band) {
        const WindowRect& r = places.at(static_cast<std::size_t>(band));
        QWidget* w = band < kCommBands ? bands.at(static_cast<std::size_t>(band)) : buttonBand;
        w->setGeometry(r.x, r.y, r.width, r.height);
    }
}

} // namespace tessivar::ui
