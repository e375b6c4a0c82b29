#pragma once
// The trend plot of a card window or the power summary: the series core chose for the window
// (views/TrendPlot.h) over the last 10 minutes, hour or 24 hours, redrawn once a second
// while it is shown, and exported to CSV.

#include "views/TrendPlot.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace tessivar::ui {

class CsvExportButton;
struct WindowContext;

class TrendPlot : public QWidget {
    Q_OBJECT
public:
    TrendPlot(WindowContext& context, std::vector<TrendChoice> choices, QWidget* parent = nullptr);

    QComboBox* cboQuantity = nullptr;
    QComboBox* cboRange = nullptr;
    CsvExportButton* btnExport = nullptr;
    QChartView* chartView = nullptr;
    QTimer tmrPlot;

    const TrendChoice& choice() const;
    TrendRange range() const;
    // The drawn lines, one per series of the chosen quantity: each its newest run of readings,
    // the runs before an outage in lines of the same colour of their own (runsBefore).
    const std::vector<QLineSeries*>& lines() const { return lines_; }
    const std::vector<QLineSeries*>& runsBefore(std::size_t line) const {
        return runsBefore_[line];
    }
    // The dashed line at 81 °C on a temperature plot; nullptr on others.
    QLineSeries* alarmLine() const { return alarmLine_; }
    QValueAxis* valueAxis() const { return valueAxis_; }

    // Reads the history again and redraws.
    void refresh();
    // Writes what the plot shows; a failure is told in a box.
    bool exportTo(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choose();

    WindowContext& context_;
    std::vector<TrendChoice> choices_;
    QChart* chart_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    QLineSeries* newLine(const QString& name);

    std::vector<QLineSeries*> lines_;
    std::vector<std::vector<QLineSeries*>> runsBefore_;
    QLineSeries* alarmLine_ = nullptr;
};

} // namespace tessivar::ui
