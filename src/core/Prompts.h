#pragma once

#include <QString>
#include <QStringList>

// Message box flags and answers, as the message helpers take and return them.
namespace MsgBox {
constexpr int OK = 0x0;
constexpr int OKCancel = 0x1;
constexpr int YesNo = 0x4;
constexpr int IconQuestion = 0x20;
constexpr int DefButton2 = 0x100;

constexpr int IdOK = 1;
constexpr int IdCancel = 2;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
} // namespace MsgBox

// Everything that asks or tells the user goes through this interface: a Qt implementation for the screens,
// a scripted one for tests and unattended runs.
class IPrompts {
public:
    virtual ~IPrompts() = default;
    // Modal message box; returns MsgBox::IdOK / IdCancel / IdYes / IdNo.
    virtual int messageBox(const QString &text, const QString &caption, int flags) = 0;
    // The self-closing question (10 s): MsgBox::IdYes for "确定", MsgBox::IdCancel for "取消" or the countdown.
    virtual int warnMessage(const QString &text) = 0;
    // The self-closing notice (6 s) with one button "确定"; returns MsgBox::IdOK.
    virtual int warning(const QString &text) = 0;
    // The working window: shown until closed, not modal.
    virtual void showDoing(const QString &text) = 0;
    virtual void setDoingText(const QString &text) = 0;
    virtual void closeDoing() = 0;
    // A message that must not block anybody (the unattended service desk's tray message).
    virtual void notify(const QString &title, const QString &text) = 0;
};

// The prompts in force. Until some are installed nobody can answer, and every question is refused: a message box
// answers Cancel or No (OK when OK is its only button), the self-closing question Cancel.
IPrompts &Prompts();
// Installs prompts (not owned); nullptr puts the default back.
void SetPrompts(IPrompts *prompts);
