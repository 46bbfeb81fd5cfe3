#pragma once

#include "Prompts.h"

#include <QList>
#include <QMutex>
#include <functional>

// Answers questions from a script instead of a screen: for tests and for runs without a user.
// Every call is recorded; a queued answer is used once, otherwise the default answer applies.
class TScriptedPrompts : public IPrompts {
public:
    struct Call {
        QString kind; // "messageBox", "warnMessage", "warning", "showDoing", "setDoingText", "closeDoing", "notify"
        QString text;
        QString caption;
        int flags = 0;
    };

    // Queues the answer to the next question (messageBox, warnMessage or warning).
    void setNextAnswer(int answer);
    // Answer when nothing is queued: OK for messageBox with OK only, the first button otherwise.
    void setDefaultAnswer(int answer) { defaultAnswer_ = answer; }
    // Runs while a question is "on screen" (to test re-entry); called once per question.
    void setWhileShowing(std::function<void()> hook) { whileShowing_ = std::move(hook); }

    QList<Call> calls() const;
    QStringList texts(const QString &kind) const;
    void clear();

    int messageBox(const QString &text, const QString &caption, int flags) override;
    int warnMessage(const QString &text) override;
    int warning(const QString &text) override;
    void showDoing(const QString &text) override;
    void setDoingText(const QString &text) override;
    void closeDoing() override;
    void notify(const QString &title, const QString &text) override;

    bool doingShown() const;
    QString doingText() const;

private:
    int answer(const Call &call, int firstButton);
    void record(const Call &call);

    mutable QMutex mutex_;
    QList<Call> calls_;
    QList<int> answers_;
    int defaultAnswer_ = 0;
    std::function<void()> whileShowing_;
    bool doingShown_ = false;
    QString doingText_;
};
