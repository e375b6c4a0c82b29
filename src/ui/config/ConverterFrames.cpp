/*
 * Builds the converter windows' two group boxes under the given parent and moves values between
 * them and either ConverterOptions or separate values. The caller places fraOptions and fraAspect
 * in its own layout. The two ratio buttons share a button group, and show releases that group
 * briefly so that neither ratio can be shown.
 */
#include "ui/config/ConverterFrames.h"

#include "ui/base/WindowLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessivar::ui {

ConverterFrames::ConverterFrames(QWidget* parent, const char* gratName) {
    fraOptions = named(new QGroupBox(QStringLiteral("Options"), parent), "fraOptions");
    // gratName lets each window give the graticule box its own object name.
    chkGrat = named(new QCheckBox(QStringLiteral("Safe Graticule"), fraOptions), gratName);
    chkCrop = named(new QCheckBox(QStringLiteral("Side Crop"), fraOptions), "chkCrop");
    chkFocus = named(new QCheckBox(QStringLiteral("Focus Mode"), fraOptions), "chkFocus");
    auto* options = new QVBoxLayout(fraOptions);
    options->addWidget(chkGrat);
    options->addWidget(chkCrop);
    options->addWidget(chkFocus);

    fraAspect = named(new QGroupBox(QStringLiteral("Aspect Ratio"), parent), "fraAspect");
    opt4to3 = named(new QRadioButton(QStringLiteral("4:3"), fraAspect), "opt4to3");
    opt16to9 = named(new QRadioButton(QStringLiteral("16:9"), fraAspect), "opt16to9");
    // The group is parented to fraAspect, so it is deleted together with the frame.
    aspect = new QButtonGroup(fraAspect);
    aspect->addButton(opt4to3);
    aspect->addButton(opt16to9);
    auto* ratios = new QHBoxLayout(fraAspect);
    ratios->addWidget(opt4to3);
    ratios->addWidget(opt16to9);
    // The stretch keeps the two ratio buttons at the left of the frame.
    ratios->addStretch(1);
}

ConverterOptions ConverterFrames::read() const {
    ConverterOptions o;
    o.safeGraticule = chkGrat->isChecked();
    o.sideCrop = chkCrop->isChecked();
    // Only 4:3 sets the flag, so a frame with neither ratio selected reads as 16:9.
    o.aspect4to3 = opt4to3->isChecked();
    o.focusMode = chkFocus->isChecked();
    return o;
}

void ConverterFrames::show(bool grat, bool crop, bool focus, std::optional<bool> four) {
    chkGrat->setChecked(grat);
    chkCrop->setChecked(crop);
    chkFocus->setChecked(focus);
    // An exclusive group cannot show neither: it is let go while the ratio is set.
    aspect->setExclusive(false);
    // Example: when four is empty, both comparisons are false and neither button is checked; when
    // it is true, only 4:3 is checked.
    opt4to3->setChecked(four == std::optional<bool>(true));
    opt16to9->setChecked(four == std::optional<bool>(false));
    aspect->setExclusive(true);
}

std::optional<bool> ConverterFrames::aspect4to3() const {
    if (opt4to3->isChecked())
        return true;
    if (opt16to9->isChecked())
        return false;
    return std::nullopt;
}

} // namespace tessivar::ui
