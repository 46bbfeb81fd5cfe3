/*
 * Drives a status-bar label from two timed sources: printer checks run one at a time on a
 * TPrinterStatusThread, and looks through a TPrintHealthReader find tickets left waiting too long.
 * show() keeps the last check in checked_, and ShowWaiting() lets an overdue printer override it
 * on screen until the wait clears, then puts checked_ back. Display() writes the text and picks
 * the picture.
 */
#include "PrinterStatusPane.h"

#include "Clock.h"
#include "StationSettings.h"
#include "utSystemConst.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

namespace {
constexpr int PictureSize = 22;
constexpr int PictureGap = 4;
} // namespace

TPrinterStatusPane::TPrinterStatusPane(QLabel *pane, const QString &pictureFolder,
                                       std::chrono::milliseconds recheckEvery,
                                       std::chrono::milliseconds lookForWaitingEvery)
    : QObject(pane), pane_(pane), picture_(new QLabel(pane)), pictureFolder_(pictureFolder),
      initialText_(pane->text()) {
    setObjectName(QStringLiteral("PrinterStatusPane"));
    // The picture sits in the pane's left margin, so that the pane's text stays its accessible name.
    const QMargins margins = pane->contentsMargins();
    // The left margin grows by the picture width plus the gap, 22 + 4 = 26 pixels, so the text
    // starts beside the picture rather than under it.
    pane->setContentsMargins(margins.left() + PictureSize + PictureGap, margins.top(), margins.right(),
                             margins.bottom());
    pane->setMinimumHeight(PictureSize + margins.top() + margins.bottom());
    picture_->setFixedSize(PictureSize, PictureSize);
    picture_->setScaledContents(true);
    picture_->move(margins.left(), 0);
    picture_->hide();
    pane->installEventFilter(this);
    recheck_.setInterval(recheckEvery);
    connect(&recheck_, &QTimer::timeout, this, &TPrinterStatusPane::check);
    recheck_.start();
    connect(&waitingReader_, &TPrintHealthReader::ready, this, &TPrinterStatusPane::ShowWaiting);
    lookForWaiting_.setInterval(lookForWaitingEvery);
    connect(&lookForWaiting_, &QTimer::timeout, this, &TPrinterStatusPane::lookForWaiting);
    lookForWaiting_.start();
    // The first look runs at once; no check starts here, the first comes from the timer or from a
    // caller's check().
    lookForWaiting();
}

TPrinterStatusPane *TPrinterStatusPane::of(QLabel *pane, const QString &pictureFolder) {
    // Only a direct child is looked for, so each pane gets one monitor and later calls return it
    // with its intervals unchanged.
    if (auto *monitor = pane->findChild<TPrinterStatusPane *>(QString(), Qt::FindDirectChildrenOnly))
        return monitor;
    return new TPrinterStatusPane(pane, pictureFolder);
}

bool TPrinterStatusPane::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pane_ && event->type() == QEvent::Resize)
        picture_->move(picture_->x(), (pane_->height() - PictureSize) / 2);
    return QObject::eventFilter(watched, event);
}

void TPrinterStatusPane::check() {
    if (running_) {
        again_ = true; // asked for after the running check began: one more follows it
        return;
    }
    again_ = false;
    running_ = new TPrinterStatusThread(SysInfo.admin.get());
    connect(running_, &TPrinterStatusThread::checked, this, &TPrinterStatusPane::show);
    // Calls made while a check runs only set again_, so any number of them yield a single
    // follow-up check once this one finishes.
    connect(running_, &QThread::finished, this, [this] {
        running_ = nullptr;
        if (again_)
            check();
    });
    running_->start();
}

void TPrinterStatusPane::show(const TPrinterStatus &status) {
    // Stored even while an overdue printer hides it, so it can be shown again when the wait ends.
    checked_ = status;
    if (overduePrinter_.isEmpty())
        Display(status);
    emit shown(status);
}

void TPrinterStatusPane::lookForWaiting() {
    waitingReader_.request(SysInfo.admin.get(), PrintSwitchesInForce());
}

void TPrinterStatusPane::ShowWaiting(const TPrintHealth &health) {
    const QDateTime now = Now();
    const QString overdue = health.overduePrinter(now, Settings().alertAfterSecs);
    if (!overdue.isEmpty()) {
        Display(TPrinterStatus{false, overdue});
        pane_->setToolTip(
            QStringLiteral("有单据等待打印已 %1 秒，请检查%2").arg(health.oldestAgeSecs(now)).arg(overdue));
    } else if (!overduePrinter_.isEmpty()) {
        // Printed: back to what the last check found.
        pane_->setToolTip(QString());
        if (checked_) {
            Display(*checked_);
        } else {
            pane_->setText(initialText_);
            picture_->hide();
        }
    }
    // Set after the branches, so the restore branch runs only on the look where the overdue
    // printer disappears.
    overduePrinter_ = overdue;
    emit waitingLooked(overdue);
}

void TPrinterStatusPane::Display(const TPrinterStatus &status) {
    pane_->setText(status.text());
    picture_->setPixmap(QPixmap(
        pictureFolder_ + (status.ready ? QStringLiteral("printer_ready.png") : QStringLiteral("printer_error.png"))));
    picture_->show();
}
