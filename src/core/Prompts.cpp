#include "Prompts.h"

#include <QDebug>

#include <atomic>

namespace {

// Nobody is there to answer: every question is refused, so that an unanswered question never lets something
// happen that cannot be undone (the repair that copies the spare copy over the database). The one-button notices
// have nothing to refuse. Each question goes to stderr, where whoever runs the program may see it.
class TRefusingPrompts final : public IPrompts {
public:
    int messageBox(const QString &text, const QString &caption, int flags) override {
        const int buttons = flags & 0xF;
        const int answer = buttons == MsgBox::OK      ? MsgBox::IdOK
                           : buttons == MsgBox::YesNo ? MsgBox::IdNo
                                                      : MsgBox::IdCancel;
        qWarning().noquote() << "unanswered:" << caption << text;
        return answer;
    }
    int warnMessage(const QString &text) override {
        qWarning().noquote() << "unanswered:" << text;
        return MsgBox::IdCancel;
    }
    int warning(const QString &text) override {
        qWarning().noquote() << "notice:" << text;
        return MsgBox::IdOK;
    }
    void showDoing(const QString &) override {}
    void setDoingText(const QString &) override {}
    void closeDoing() override {}
    void notify(const QString &title, const QString &text) override {
        qWarning().noquote() << "notice:" << title << text;
    }
};

TRefusingPrompts refusingPrompts;
std::atomic<IPrompts *> installedPrompts{nullptr};

} // namespace

IPrompts &Prompts() {
    IPrompts *installed = installedPrompts.load();
    return installed ? *installed : refusingPrompts;
}

void SetPrompts(IPrompts *prompts) {
    installedPrompts.store(prompts);
}
