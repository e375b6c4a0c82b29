/*
 * Shows the About dialog: a fixed-size box with the emblem's front face on the left and, beside
 * it, a column with the product name, version, legal notice and trademark notice. An OK button
 * closes it.
 */
#include "ui/base/frmAbout.h"

#include "common/OperatorPrompt.h"
#include "ui/base/Pictures.h"
#include "ui/base/VersionInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tessivar::ui {

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    // The dialog is freed when it closes, so a caller can create it with new and show it without
    // keeping the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About ") + QString::fromUtf8(kProgramTitle));

    auto* picture = new QLabel(this);
    picture->setPixmap(logoFace(true, 64));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    lblTitle = new QLabel(productName(), this);
    QFont f = lblTitle->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    lblTitle->setFont(f);
    lblVersion = new QLabel(versionText(), this);
    lblDisclaimer = new QLabel(legalNotice(), this);
    lblDisclaimer->setWordWrap(true);
    lblTrademark = new QLabel(trademarkNotice(), this);
    lblTrademark->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The picture spans the four text rows; the OK button takes a fifth row under the text,
    // aligned right.
    grid->addWidget(picture, 0, 0, 4, 1);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblDisclaimer, 2, 1);
    grid->addWidget(lblTrademark, 3, 1);
    grid->addWidget(ok, 4, 1, Qt::AlignRight);
    // The minimum width gives the wrapped notices their line length; SetFixedSize then keeps the
    // dialog at exactly its layout's size hint.
    grid->setColumnMinimumWidth(1, 320);
    grid->setHorizontalSpacing(16);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tessivar::ui
