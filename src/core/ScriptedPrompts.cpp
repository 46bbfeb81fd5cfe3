/*
 * Records every prompt call in order under one mutex. It answers each question from a
 * first-in-first-out queue of answers, then from the default answer, then with the dialog's first
 * button, and it keeps the working window's shown flag and text for tests to read.
 */
#include "ScriptedPrompts.h"

void TScriptedPrompts::setNextAnswer(int answer) {
    QMutexLocker lock(&mutex_);
    answers_.append(answer);
}

QList<TScriptedPrompts::Call> TScriptedPrompts::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

QStringList TScriptedPrompts::texts(const QString &kind) const {
    QStringList result;
    // calls() copies the list under the lock, so the filtering runs without holding it.
    for (const Call &call : calls())
        if (call.kind == kind)
            result.append(call.text);
    return result;
}

void TScriptedPrompts::clear() {
    QMutexLocker lock(&mutex_);
    calls_.clear();
    answers_.clear();
}

void TScriptedPrompts::record(const Call &call) {
    QMutexLocker lock(&mutex_);
    calls_.append(call);
}

int TScriptedPrompts::answer(const Call &call, int firstButton) {
    record(call);
    if (whileShowing_) {
        // std::exchange clears the hook before running it, so it fires once and a question asked
        // from inside it does not run it again. The mutex is not held here, so the hook may call
        // back into these prompts.
        auto hook = std::exchange(whileShowing_, nullptr);
        hook();
    }
    QMutexLocker lock(&mutex_);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    // A default of 0 means none was set, and the first button answers, for example IdYes for
    // YesNo.
    return defaultAnswer_ ? defaultAnswer_ : firstButton;
}

int TScriptedPrompts::messageBox(const QString &text, const QString &caption, int flags) {
    const int buttons = flags & 0xF;
    const int first = buttons == MsgBox::YesNo ? MsgBox::IdYes : MsgBox::IdOK;
    return answer({QStringLiteral("messageBox"), text, caption, flags}, first);
}

int TScriptedPrompts::warnMessage(const QString &text) {
    return answer({QStringLiteral("warnMessage"), text, QStringLiteral("提示"), 0}, MsgBox::IdYes);
}

int TScriptedPrompts::warning(const QString &text) {
    return answer({QStringLiteral("warning"), text, QStringLiteral("提示"), 0}, MsgBox::IdOK);
}

void TScriptedPrompts::showDoing(const QString &text) {
    record({QStringLiteral("showDoing"), text, {}, 0});
    QMutexLocker lock(&mutex_);
    doingShown_ = true;
    doingText_ = text;
}

void TScriptedPrompts::setDoingText(const QString &text) {
    record({QStringLiteral("setDoingText"), text, {}, 0});
    QMutexLocker lock(&mutex_);
    // Text sent while no working window is shown is recorded but not kept.
    if (doingShown_)
        doingText_ = text;
}

void TScriptedPrompts::closeDoing() {
    record({QStringLiteral("closeDoing"), {}, {}, 0});
    QMutexLocker lock(&mutex_);
    doingShown_ = false;
    doingText_.clear();
}

void TScriptedPrompts::notify(const QString &title, const QString &text) {
    record({QStringLiteral("notify"), text, title, 0});
}

bool TScriptedPrompts::doingShown() const {
    QMutexLocker lock(&mutex_);
    return doingShown_;
}

QString TScriptedPrompts::doingText() const {
    QMutexLocker lock(&mutex_);
    return doingText_;
}
