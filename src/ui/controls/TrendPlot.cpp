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
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace tessivar::ui {

namespace {

constexpr int kPlotIntervalMs = 1000;
constexpr qsizetype kDotsBelow = 120;

} // namespace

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
    btnExport = new CsvExportButton(
        QStringLiteral("Export Trend"), QString::fromStdString(context.files.programDirectory()),
        QStringLiteral("trend.csv"), [this](const QString& path) { return exportTo(path); }, this);
    btnExport->setObjectName(QStringLiteral("btnTrendExport"));
    btnExport->rememberFolderAs(context.store, "Trends");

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

    connect(cboQuantity, &QComboBox::currentIndexChanged, this, &TrendPlot::choose);
    connect(cboRange, &QComboBox::currentIndexChanged, this, &TrendPlot::refresh);
    tmrPlot.setInterval(kPlotIntervalMs);
    connect(&tmrPlot, &QTimer::timeout, this, &TrendPlot::refresh);
    choose();
}

const TrendChoice& TrendPlot::choice() const {
    static const TrendChoice none;
    const int i = cboQuantity->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < choices_.size()
               ? choices_[static_cast<std::size_t>(i)]
               : none;
}

TrendRange TrendPlot::range() const {
    const int i = cboRange->currentIndex();
    return i >= 0 && i < static_cast<int>(std::size(kTrendRanges)) ? kTrendRanges[i]
                                                                   : TrendRange::TenMinutes;
}

// A new quantity: one line per series, named as the tree names its card.
void TrendPlot::choose() {
    for (QLineSeries* line : lines_) {
        chart_->removeSeries(line);
        delete line;
    }
    lines_.clear();
    const TrendChoice& c = choice();
    for (const TrendLine& l : c.lines) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(l.name));
        line->setMarkerSize(5);
        chart_->addSeries(line);
        line->attachAxis(timeAxis_);
        line->attachAxis(valueAxis_);
        lines_.push_back(line);
    }
    // A single line explains itself through the axis title; the quantity is in the choice
    // above, so the axis names only the unit, which fits a short plot too.
    chart_->legend()->setVisible(c.lines.size() > 1);
    valueAxis_->setTitleText(QString::fromStdString(c.unit));
    refresh();
}

void TrendPlot::refresh() {
    const clsTrendHistory* history = context_.trends;
    const TrendRange r = range();
    const std::int64_t nowMs = history ? history->nowMs() : 0;
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<PlotSeries> series =
        history ? plotSeries(*history, choice(), r, nowMs) : std::vector<PlotSeries>{};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        QList<QPointF> points;
        if (i < series.size()) {
            points.reserve(static_cast<qsizetype>(series[i].points.size()));
            for (const TrendPoint& p : series[i].points)
                points.append(QPointF(
                    static_cast<double>(now.addMSecs(p.ms - nowMs).toMSecsSinceEpoch()), p.mean));
        }
        lines_[i]->replace(points);
        // Sparse samples (a slow round, a short range) show as dots a line cannot join.
        lines_[i]->setPointsVisible(points.size() < kDotsBelow);
        // Supplies the frame does not have stay out of the legend.
        for (QLegendMarker* marker : chart_->legend()->markers(lines_[i]))
            marker->setVisible(!points.isEmpty());
    }
    const TimeAxisSpan axis = timeAxisSpan(r, now.time().msecsSinceStartOfDay());
    timeAxis_->setTickCount(axis.ticks);
    timeAxis_->setRange(now.addMSecs(axis.fromMs), now.addMSecs(axis.toMs));
    const ValueSpan span = valueSpan(series);
    valueAxis_->setRange(span.low, span.high);
    // Round values on the value axis too.
    valueAxis_->applyNiceNumbers();
}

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
