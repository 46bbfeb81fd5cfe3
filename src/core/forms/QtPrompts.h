#pragma once

#include "Prompts.h"

#include <QPointer>
#include <functional>
#include <memory>

class TfrmDlgWarnMsg;
class TfrmDlgDoing;

// The prompts of the screens: message boxes, the self-closing notices and the working window.
class TQtPrompts : public IPrompts {
public:
    TQtPrompts();
    ~TQtPrompts() override;

    int messageBox(const QString &text, const QString &caption, int flags) override;
    int warnMessage(const QString &text) override;
    int warning(const QString &text) override;
    void showDoing(const QString &text) override;
    void setDoingText(const QString &text) override;
    void closeDoing() override;
    // Goes to the handler set by the program (the service desk's tray icon); stderr otherwise.
    void notify(const QString &title, const QString &text) override;
    void setNotifyHandler(std::function<void(const QString &, const QString &)> handler);

private:
    std::unique_ptr<TfrmDlgWarnMsg> warnMsgForm_; // kept alive between questions
    QPointer<TfrmDlgDoing> doingForm_;
    std::function<void(const QString &, const QString &)> notifyHandler_;
};
