#pragma once
// The converter windows' two frames: "Options" with the three check boxes and "Aspect Ratio"
// with 4:3 and 16:9.

#include "config/ConverterOptions.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace tessivar::ui {

struct ConverterFrames {
    // gratName: the graticule box's name in its window ("chkGrat", "chkGrad").
    ConverterFrames(QWidget* parent, const char* gratName);

    // As the controls show them; 16:9 unless 4:3 is selected.
    ConverterOptions read() const;
    // The three boxes and the ratio; aspect4to3 empty selects neither ratio.
    void show(bool grat, bool crop, bool focus, std::optional<bool> aspect4to3);
    // Nothing while neither ratio is selected.
    std::optional<bool> aspect4to3() const;

    QGroupBox* fraOptions = nullptr;
    QCheckBox* chkGrat = nullptr;
    QCheckBox* chkCrop = nullptr;
    QCheckBox* chkFocus = nullptr;
    QGroupBox* fraAspect = nullptr;
    QRadioButton* opt4to3 = nullptr;
    QRadioButton* opt16to9 = nullptr;
    QButtonGroup* aspect = nullptr;
};

} // namespace tessivar::ui
