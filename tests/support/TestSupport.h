#pragma once

#include "Clock.h"
#include "ScriptedPrompts.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

#include <chrono>
#include <ostream>

// Lets GoogleTest print Qt texts readably.
void PrintTo(const QString &text, std::ostream *os);
void PrintTo(const QByteArray &bytes, std::ostream *os);

// A clock that stands still until the test moves it.
class TFixedClock final : public IClock {
public:
    explicit TFixedClock(const QDateTime &start) : now_(start) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime &when) { now_ = when; }
    void advance(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};

// Installs a fixed clock for the life of the object.
class TScopedClock {
public:
    explicit TScopedClock(const QDateTime &start) : clock_(start) { SetClock(&clock_); }
    ~TScopedClock() { SetClock(nullptr); }
    TFixedClock &clock() { return clock_; }

private:
    TFixedClock clock_;
};

// Installs scripted prompts for the life of the object.
class TScopedPrompts {
public:
    TScopedPrompts() { SetPrompts(&prompts_); }
    ~TScopedPrompts() { SetPrompts(nullptr); }
    TScriptedPrompts &operator*() { return prompts_; }
    TScriptedPrompts *operator->() { return &prompts_; }

private:
    TScriptedPrompts prompts_;
};

// A fresh temporary station folder: DUKAPO_HOME points at it, settings are reloaded, SysInfo.Path is set.
// Everything is put back and removed when the object goes.
class TTempStation {
public:
    TTempStation();
    ~TTempStation();
    // Folder with a trailing "/".
    QString path() const;
    QString file(const QString &relative) const;
    // Writes one key of dukapo.ini and reloads the settings.
    void setIni(const QString &key, const QVariant &value);
    QByteArray readFile(const QString &relative) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};

// A loopback TCP port that nobody listens on right now.
int FreeTcpPort();

// Path of a program built into build/bin (DUKAPO_BIN).
QString BinPath(const QString &program);
// Path of a file of the source tree (DUKAPO_SOURCE).
QString SourcePath(const QString &relative);

// Runs a program to its end (at most a minute) and returns what it wrote on stdout; exitCode gets its exit code,
// or -1 when it crashed or did not end.
QString RunProgram(const QString &program, const QStringList &arguments, int *exitCode = nullptr);

// A child program that is killed when the object goes.
class TChildProgram {
public:
    TChildProgram(const QString &program, const QStringList &arguments, const QString &stationHome = {});
    ~TChildProgram();
    // Waits until the program printed a line containing text on stdout or stderr; false on timeout or exit.
    bool waitForOutput(const QString &text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    QString output() const { return QString::fromUtf8(output_); }
    QProcess &process() { return process_; }
    // SIGTERM, then wait; true when it ended within the time.
    bool terminate(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    QProcess process_;
    QByteArray output_;
};

// DUKAPO_KEEP_SCREENS=DIR keeps a picture of the widget as DIR/name.png for a look after the run.
void KeepScreen(QWidget &widget, const QString &name);

// Runs the event loop until pred() is true or the time is up; returns pred().
bool WaitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout = std::chrono::seconds(20));
