/*
 * Implements the prompts with Qt widgets. Message boxes are built for each call, and the
 * self-closing question is one form reused across calls. The self-closing notice is made fresh
 * each time, and the working window is created on demand and destroyed on close. Boxes and notices
 * block in their own event loops, while the working-window calls handle pending events once so the
 * window is drawn as the caller keeps working.
 */
#include "QtPrompts.h"

#include "frm_DlgDoing.h"
#include "frm_DlgWarnMsg.h"
#include "frm_DlgWarning.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

TQtPrompts::TQtPrompts() = default;

TQtPrompts::~TQtPrompts() {
    if (doingForm_)
        delete doingForm_;
}

int TQtPrompts::messageBox(const QString &text, const QString &caption, int flags) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon((flags & MsgBox::IconQuestion) ? QMessageBox::Question : QMessageBox::Information);
    // The low four bits pick the button set; any value other than YesNo or OKCancel gets a single
    // OK button.
    const int buttons = flags & 0xF;
    QList<QPair<QPushButton *, int>> answers;
    auto add = [&](const QString &label, QMessageBox::ButtonRole role, int answer) {
        answers.append({box.addButton(label, role), answer});
    };
    if (buttons == MsgBox::YesNo) {
        add(QStringLiteral("是"), QMessageBox::YesRole, MsgBox::IdYes);
        add(QStringLiteral("否"), QMessageBox::NoRole, MsgBox::IdNo);
    } else if (buttons == MsgBox::OKCancel) {
        add(QStringLiteral("确定"), QMessageBox::AcceptRole, MsgBox::IdOK);
        add(QStringLiteral("取消"), QMessageBox::RejectRole, MsgBox::IdCancel);
    } else {
        add(QStringLiteral("确定"), QMessageBox::AcceptRole, MsgBox::IdOK);
    }
    // DefButton2 is ignored when only the OK button exists, so the index never passes the end of
    // the list.
    const int defaultIndex = (flags & MsgBox::DefButton2) && answers.size() > 1 ? 1 : 0;
    box.setDefaultButton(answers[defaultIndex].first);
    // Escape and the close box press the last button (No, Cancel or the only OK), and when no
    // button was clicked the last answer is returned as well.
    box.setEscapeButton(answers.last().first);
    box.exec();
    for (const auto &[button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    return answers.last().second;
}

int TQtPrompts::warnMessage(const QString &text) {
    if (!warnMsgForm_)
        warnMsgForm_ = std::make_unique<TfrmDlgWarnMsg>(QApplication::activeWindow());
    return warnMsgForm_->ask(text);
}

int TQtPrompts::warning(const QString &text) {
    TfrmDlgWarning form(QApplication::activeWindow());
    return form.ask(text);
}

void TQtPrompts::showDoing(const QString &text) {
    if (!doingForm_)
        doingForm_ = new TfrmDlgDoing;
    doingForm_->setMessage(text);
    doingForm_->show();
    doingForm_->raise();
    // Pending events are handled once so the window is drawn before the caller goes on with
    // blocking work.
    QApplication::processEvents();
}

void TQtPrompts::setDoingText(const QString &text) {
    if (!doingForm_)
        return;
    doingForm_->setMessage(text);
    QApplication::processEvents();
}

void TQtPrompts::closeDoing() {
    if (!doingForm_)
        return;
    doingForm_->close();
    delete doingForm_;
    QApplication::processEvents();
}

void TQtPrompts::notify(const QString &title, const QString &text) {
    if (notifyHandler_)
        notifyHandler_(title, text);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

void TQtPrompts::setNotifyHandler(std::function<void(const QString &, const QString &)> handler) {
    notifyHandler_ = std::move(handler);
}
