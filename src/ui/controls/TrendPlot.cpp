/*
 * Shows a chosen quantity's recorded trend as a line chart, with a range choice and a CSV export
 * button. choose() rebuilds the chart's series when the quantity changes and then calls refresh().
 * refresh() re-reads the history on each call, once a second while the widget is shown. It splits
 * each line into runs so that gaps stay gaps, and it sets both axes. The history, file writer,
 * clock and prompt come from the WindowContext, and with no history the plot is drawn empty.
 * lines_ and runsBefore_ are parallel, with one entry per line of the current choice, and only
 * choose() rebuilds them.
 */
#include "ui/controls/TrendPlot.h"

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "ui/base/WindowContext.h"
#include "ui/controls/CsvExportButton.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessivar::ui {

namespace {

// The refresh period while the widget is shown; hideEvent stops the timer.
constexpr int kPlotIntervalMs = 1000;
// A line with fewer readings than this shows its points as dots.
constexpr qsizetype kDotsBelow = 120;
// The least height in pixels between two labels of the value axis.
constexpr qreal kLabelSpacing = 22;

} // namespace

// Builds the controls and the chart, connects both combo boxes, then calls choose() once so the
// first choice is drawn. The timer starts only in showEvent.
TrendPlot::TrendPlot(WindowContext& context, std::vector<TrendChoice> choices, QWidget* parent)
    : QWidget(parent), context_(context), choices_(std::move(choices)) {
    setObjectName(QStringLiteral("trendPlot"));
    cboQuantity = new QComboBox(this);
    cboQuantity->setObjectName(QStringLiteral("cboQuantity"));
    for (const TrendChoice& c : choices_)
        cboQuantity->addItem(QString::fromStdString(c.caption));
    // One quantity needs no choice.
    cboQuantity->setVisible(choices_.size() > 1);
    cboRange = new QComboBox(this);
    cboRange->setObjectName(QStringLiteral("cboRange"));
    for (TrendRange r : kTrendRanges)
        cboRange->addItem(QString::fromStdString(trendRangeText(r)));
    // The export file's subject and content are both taken from the current choice at the moment
    // the button is pressed.
    btnExport = new CsvExportButton(
        context, "Trends", QStringLiteral("Export Trend"),
        [this] { return trendFileSubject(choice()); },
        [this](const QString& path) { return exportTo(path); }, this);
    btnExport->setObjectName(QStringLiteral("btnTrendExport"));

    chart_ = new QChart;
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->legend()->setAlignment(Qt::AlignRight);
    timeAxis_ = new QDateTimeAxis(chart_);
    timeAxis_->setFormat(QStringLiteral("hh:mm"));
    valueAxis_ = new QValueAxis(chart_);
    // 80, not 80.0; 27.95 where the steps are that fine.
    valueAxis_->setLabelFormat(QStringLiteral("%g"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    chartView = new QChartView(chart_, this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    // The time axis moves every second: partial repaints leave traces of old markers.
    chartView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    chartView->setMinimumHeight(140);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Trend"), this));
    bar->addWidget(cboQuantity);
    bar->addWidget(cboRange);
    bar->addStretch(1);
    bar->addWidget(btnExport);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(chartView, 1);

    // Changing the quantity rebuilds the lines; changing the range only redraws them.
    connect(cboQuantity, &QComboBox::currentIndexChanged, this, &TrendPlot::choose);
    connect(cboRange, &QComboBox::currentIndexChanged, this, &TrendPlot::refresh);
    tmrPlot.setInterval(kPlotIntervalMs);
    connect(&tmrPlot, &QTimer::timeout, this, &TrendPlot::refresh);
    choose();
}

// Returns an empty static choice when the combo box has no current item, so callers always get a
// valid reference.
const TrendChoice& TrendPlot::choice() const {
    static const TrendChoice none;
    const int i = cboQuantity->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < choices_.size()
               ? choices_[static_cast<std::size_t>(i)]
               : none;
}

// An index outside kTrendRanges falls back to ten minutes.
TrendRange TrendPlot::range() const {
    const int i = cboRange->currentIndex();
    return i >= 0 && i < static_cast<int>(std::size(kTrendRanges)) ? kTrendRanges[i]
                                                                   : TrendRange::TenMinutes;
}

// A new quantity: one line per series, named as the tree names its card.
void TrendPlot::choose() {
    // Works on a copy of the series list, because removing a series changes the chart's own list.
    const QList<QAbstractSeries*> drawn = chart_->series();
    for (QAbstractSeries* line : drawn) {
        chart_->removeSeries(line);
        delete line;
    }
    lines_.clear();
    runsBefore_.clear();
    alarmLine_ = nullptr;
    const TrendChoice& c = choice();
    for (const TrendLine& l : c.lines) {
        lines_.push_back(newLine(QString::fromStdString(l.name)));
        runsBefore_.emplace_back();
    }
    // The alarm level is drawn as a dashed red line named by its level and unit, with no legend
    // entry. Its two end points are set in refresh().
    if (const auto level = alarmLevel(c)) {
        alarmLine_ =
            newLine(QStringLiteral("%1 %2").arg(*level).arg(QString::fromStdString(c.unit)));
        QPen pen(QColor(0xD0, 0, 0));
        pen.setStyle(Qt::DashLine);
        pen.setWidth(1);
        alarmLine_->setPen(pen);
        for (QLegendMarker* marker : chart_->legend()->markers(alarmLine_))
            marker->setVisible(false);
    }
    // A single line explains itself through the axis title; the quantity is in the choice
    // above, so the axis names only the unit, which fits a short plot too.
    chart_->legend()->setVisible(c.lines.size() > 1);
    valueAxis_->setTitleText(QString::fromStdString(c.unit));
    refresh();
}

QLineSeries* TrendPlot::newLine(const QString& name) {
    auto* line = new QLineSeries;
    line->setName(name);
    line->setMarkerSize(5);
    chart_->addSeries(line);
    line->attachAxis(timeAxis_);
    line->attachAxis(valueAxis_);
    return line;
}

void TrendPlot::refresh() {
    // The history may be absent; every use below checks it first and falls back to empty series.
    const clsTrendHistory* history = context_.trends;
    const TrendRange r = range();
    const std::int64_t nowMs = history ? history->nowMs() : 0;
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<PlotSeries> series =
        history ? plotSeries(*history, choice(), r, nowMs) : std::vector<PlotSeries>{};
    // Places each reading by its offset from the history's own clock, applied to the local time
    // now. For example, a reading 30000 ms before nowMs plots 30 seconds before now, whatever the
    // history's clock reads.
    const auto pointsOf = [&](const std::vector<TrendPoint>& run) {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(run.size()));
        for (const TrendPoint& p : run)
            points.append(QPointF(
                static_cast<double>(now.addMSecs(p.ms - nowMs).toMSecsSinceEpoch()), p.mean));
        return points;
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto runs = i < series.size() ? plotRuns(series[i].points, r)
                                            : std::vector<std::vector<TrendPoint>>{};
        const std::size_t readings = i < series.size() ? series[i].points.size() : 0;
        // The newest run carries the line's name and legend entry; the runs before it are
        // lines of the same colour, so nothing is drawn across an outage.
        QLineSeries* line = lines_[i];
        line->replace(runs.empty() ? QList<QPointF>{} : pointsOf(runs.back()));
        std::vector<QLineSeries*>& before = runsBefore_[i];
        // Keeps one extra series for each earlier run, and only ever adds more. For example, 3
        // runs need 2 earlier series: runs[0] and runs[1] go there and runs[2] goes to the named
        // line. If there are fewer runs later, the spare series are emptied, not deleted.
        while (before.size() + 1 < runs.size()) {
            QLineSeries* run = newLine(line->name());
            for (QLegendMarker* marker : chart_->legend()->markers(run))
                marker->setVisible(false);
            before.push_back(run);
        }
        for (std::size_t k = 0; k < before.size(); ++k) {
            // Earlier runs copy the named line's colour, so all the pieces of a line read as one.
            before[k]->setColor(line->color());
            before[k]->replace(k + 1 < runs.size() ? pointsOf(runs[k]) : QList<QPointF>{});
        }
        // Sparse samples (a slow round, a short range) show as dots a line cannot join.
        const bool dots = readings < static_cast<std::size_t>(kDotsBelow);
        line->setPointsVisible(dots);
        for (QLineSeries* run : before)
            run->setPointsVisible(dots);
        // Supplies the frame does not have stay out of the legend.
        for (QLegendMarker* marker : chart_->legend()->markers(line))
            marker->setVisible(readings > 0);
    }
    // The axis span and tick count come from the range and the time of day in milliseconds,
    // applied as offsets to now.
    const TimeAxisSpan axis = timeAxisSpan(r, now.time().msecsSinceStartOfDay());
    timeAxis_->setTickCount(axis.ticks);
    const QDateTime from = now.addMSecs(axis.fromMs);
    const QDateTime to = now.addMSecs(axis.toMs);
    timeAxis_->setRange(from, to);
    const std::optional<double> level = alarmLevel(choice());
    // The alarm line runs exactly across the visible time axis.
    if (alarmLine_ && level)
        alarmLine_->replace({QPointF(static_cast<double>(from.toMSecsSinceEpoch()), *level),
                             QPointF(static_cast<double>(to.toMSecsSinceEpoch()), *level)});
    const ValueSpan span = valueSpan(series, level);
    // Round values on the value axis too, as many as the plot's height has room for.
    const qreal plotHeight = chart_->plotArea().height();
    const int room = plotHeight > 0 ? static_cast<int>(plotHeight / kLabelSpacing) : 6;
    const double step = niceStep(span.high - span.low, std::max(2, room));
    // The ends are rounded out to multiples of the step; for example, a step of 5 over 21.3..38.9
    // gives 20..40.
    valueAxis_->setRange(std::floor(span.low / step) * step, std::ceil(span.high / step) * step);
    valueAxis_->setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 makes every tick fall on a multiple of the step.
    valueAxis_->setTickAnchor(0);
    valueAxis_->setTickInterval(step);
}

// Writes the same series the plot shows, read again for the current choice and range and stamped
// with the clock's local time. A failed write is reported to the operator and returns false.
bool TrendPlot::exportTo(const QString& path) {
    const clsTrendHistory* history = context_.trends;
    const std::int64_t nowMs = history ? history->nowMs() : 0;
    const std::vector<PlotSeries> series =
        history ? plotSeries(*history, choice(), range(), nowMs) : std::vector<PlotSeries>{};
    if (context_.files.writeText(path.toStdString(),
                                 trendCsv(choice(), series, nowMs, context_.clock.localNow())))
        return true;
    context_.prompt.tell("The trend could not be written to " + path.toStdString());
    return false;
}

// Refreshes at once so a plot that is shown again is not a second out of date, then updates every
// second until hideEvent stops the timer.
void TrendPlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    tmrPlot.start();
}

void TrendPlot::hideEvent(QHideEvent* event) {
    tmrPlot.stop();
    QWidget::hideEvent(event);
}

} // namespace tessivar::ui
