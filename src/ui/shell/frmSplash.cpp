/*
 * Builds a frameless, fixed 520×300 start-up dialog. A picture fills the whole dialog, and three
 * white labels with transparent backgrounds sit over it for the version, legal notice and
 * trademark. The dialog is centred on the primary screen's available area when there is one. A 100
 * ms timer counts ticks, and the dialog accepts itself once the count passes 20.
 */
#include "ui/shell/frmSplash.h"

#include "ui/base/Pictures.h"
#include "ui/base/VersionInfo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace tessivar::ui {

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    const QSize size(520, 300);
    setFixedSize(size);
    auto* picture = new QLabel(this);
    picture->setPixmap(splashPicture(size.width(), size.height()));
    picture->setGeometry(0, 0, size.width(), size.height());

    // Each label has a 32 px margin on both sides, so it is the dialog width minus 64 wide; y and
    // h place it in the column.
    auto label = [this](int y, int h) {
        auto* l = new QLabel(this);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        l->setWordWrap(true);
        l->setGeometry(32, y, width() - 64, h);
        return l;
    };
    lblVersion = label(150, 22);
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblWarning = label(186, 60);
    lblTrademark = label(252, 30);
    lblVersion->setText(versionText());
    lblWarning->setText(legalNotice());
    lblTrademark->setText(trademarkNotice());

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tmrSplash.setInterval(100);
    connect(&tmrSplash, &QTimer::timeout, this, &frmSplash::tick);
    tmrSplash.start();
}

void frmSplash::tick() {
    ++ticks_;
    // The count first exceeds 20 on the 21st tick. The timer stops before accept() so that no
    // further tick arrives.
    if (ticks_ > 20) {
        tmrSplash.stop();
        accept();
    }
}

} // namespace tessivar::ui
