/*
 * Builds the working window: a borderless, always-on-top top-level widget of fixed size, holding a
 * fixed loading line and a message line that setMessage replaces.
 */
#include "frm_DlgDoing.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmDlgDoing::TfrmDlgDoing(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmDlgDoing"));
    setWindowTitle(QStringLiteral("正在处理中"));
    setStyleSheet(QStringLiteral("#frmDlgDoing { background: white; border: 1px solid #888; }"));
    auto *fixed = new QLabel(QStringLiteral("加载中，请稍候……"), this);
    labmsg = new QLabel(this);
    labmsg->setObjectName(QStringLiteral("labmsg"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(fixed, 0, Qt::AlignHCenter);
    layout->addWidget(labmsg, 0, Qt::AlignHCenter);
    setFixedSize(320, 96);
    // Centred once, after the size is fixed: on an available area of 1920x1040 at the origin,
    // 959,519 minus 159,47 places it at 800,472. With no primary screen it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmDlgDoing::setMessage(const QString &text) {
    labmsg->setText(text);
}

QString TfrmDlgDoing::message() const {
    return labmsg->text();
}
