#pragma once
// The indicator controls the windows share: an LED lamp, a vertical bar with its scale
// marks, a needle meter and a multi-column list. Colours are the &H00BBGGRR numbers core
// decides (views/Colours.h).

#include "common/Colours.h"

#include <QColor>
#include <QString>
#include <QTableWidget>
#include <QWidget>

#include <optional>
#include <vector>

namespace tessivar::ui {

QColor toQColor(Colour colour);

// A round lamp showing one colour at a time; "off" shows the window's background.
class LedIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LedIndicator(QWidget* parent = nullptr);
    void setColour(Colour colour);
    void setOff();
    // Nothing while the lamp is off.
    std::optional<Colour> colour() const { return colour_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Colour> colour_;
};

// A vertical bar from 0 at the bottom to 100 at the top, with marks beside it. A value outside
// the range is drawn at the nearest end; value() keeps what was set.
class VIndicator : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        double at;
        QString text;
        Colour colour;
    };
    explicit VIndicator(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // Where the bar is drawn: the value clamped to 0..100.
    double shownValue() const;
    // The temperature bars' marks: "35" green, "80" yellow, "100" red.
    void setMarks(std::vector<Mark> marks);
    // The colour the bar is filled with (red until set).
    void setBarColour(Colour colour);
    Colour barColour() const { return barColour_; }
    static std::vector<Mark> temperatureMarks();
    QSize sizeHint() const override { return {70, 180}; }
    QSize minimumSizeHint() const override { return {56, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    std::vector<Mark> marks_;
    Colour barColour_ = 0x2828C8; // red 200, green 40, blue 40
};

// A needle meter with its value and a caption under the needle. Values outside the scale are
// drawn at its nearest end.
class AnalogMeter : public QWidget {
    Q_OBJECT
public:
    explicit AnalogMeter(QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // Where the needle points: the value clamped to the scale.
    double shownValue() const;
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setRange(double minimum, double maximum, double majorStep);
    QSize sizeHint() const override { return {240, 170}; }
    QSize minimumSizeHint() const override { return {160, 110}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    QString caption_;
    double min_ = 20;
    double max_ = 35;
    double step_ = 1;
};

// A read-only list with column headings; rows are created as cells are written.
class MultiColumnList : public QTableWidget {
    Q_OBJECT
public:
    explicit MultiColumnList(const QStringList& headings, QWidget* parent = nullptr);
    // Rows and columns count from 0, as the windows write them.
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
};

} // namespace tessivar::ui
