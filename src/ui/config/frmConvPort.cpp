/*
 * The window for one output's converter options: the shared converter frames with the graticule
 * box named "chkGrad", plus OK and Cancel, over a ConvPortForm built from the frame calls and the
 * output number. Each time the form's values change, they are shown in the frames, and OK is
 * enabled only while the form is not reading. load disables OK and then starts the form's read. OK
 * copies the controls into the form and closes the window only when ok accepts them.
 */
#include "ui/config/frmConvPort.h"

#include "config/frmConvSummary.h"
#include "ui/base/WindowLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

frmConvPort::frmConvPort(WindowContext& context, std::int16_t output)
    : ChildWindow(context, QStringLiteral("frmConvPort")), frames(this, "chkGrad"),
      form_(frameCalls(), output) {
    setWindowTitle(QString::fromStdString(convPortTitle(output)));
    setMinimumSize(280, 260);

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCan = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCan");
    // OK and Cancel side by side, symmetric about the centre line.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnOK, btnCan}) {
        // Both buttons get the same minimum width, and the stretches on either side keep the pair
        // centred.
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* panel = new QVBoxLayout;
    panel->addWidget(frames.fraOptions);
    panel->addWidget(frames.fraAspect);
    panel->addSpacing(8);
    panel->addLayout(buttons);
    placeCentred(this, panel, 260);

    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOK_Click(); }); });
    connect(btnCan, &QPushButton::clicked, this, [this] { closeWindow(*this); });
    form_.changed = [this] {
        frames.show(form_.chkGrad, form_.chkCrop, form_.chkFocus, form_.aspect4to3);
        btnOK->setEnabled(!form_.reading());
    };
}

void frmConvPort::load() {
    // What the controls show is sent back: OK waits until they show what the output has.
    btnOK->setEnabled(false);
    form_.load();
}

void frmConvPort::btnOK_Click() {
    form_.chkGrad = frames.chkGrat->isChecked();
    form_.chkCrop = frames.chkCrop->isChecked();
    form_.chkFocus = frames.chkFocus->isChecked();
    // When neither ratio is selected, this is empty, and the form receives it that way.
    form_.aspect4to3 = frames.aspect4to3();
    // When ok returns false, the window stays open with what the operator entered.
    if (form_.ok())
        closeWindow(*this);
}

} // namespace tessivar::ui
