/*
 * Shared helpers for the test programs. TTempStation points the DUKAPO_HOME variable at a
 * temporary folder and reloads the settings, then restores the old value on destruction.
 * TChildProgram starts a program with stdout and stderr merged and gathers its output as it
 * arrives. WaitUntil pumps the Qt event loop while it polls a condition, and
 * TChildProgram::waitForOutput relies on it. The path helpers build their results from environment
 * variables.
 */
#include "TestSupport.h"

#include "StationSettings.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QThread>
#include <QWidget>

void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *os) {
    *os << '"' << bytes.toStdString() << '"';
}

TTempStation::TTempStation() {
    // Whether the variable was set is kept apart from its value so that an unset variable is unset
    // again, not set to empty.
    hadHome_ = qEnvironmentVariableIsSet("DUKAPO_HOME");
    oldHome_ = qgetenv("DUKAPO_HOME");
    qputenv("DUKAPO_HOME", dir_.path().toUtf8());
    // The settings are reloaded only after the variable changes, so that they are read from the
    // new folder.
    ReloadSettings();
    SysInfo.Path = path();
}

TTempStation::~TTempStation() {
    if (hadHome_)
        qputenv("DUKAPO_HOME", oldHome_);
    else
        qunsetenv("DUKAPO_HOME");
    // Reloading after the restore makes later code see the previous station again.
    ReloadSettings();
}

QString TTempStation::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString TTempStation::file(const QString &relative) const {
    return path() + relative;
}

void TTempStation::setIni(const QString &key, const QVariant &value) {
    {
        // The inner scope destroys the QSettings, which writes the value to disk before the reload
        // reads it.
        QSettings ini(file(QStringLiteral("dukapo.ini")), QSettings::IniFormat);
        ini.setValue(key, value);
    }
    ReloadSettings();
}

QByteArray TTempStation::readFile(const QString &relative) const {
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int FreeTcpPort() {
    // The server closes on return, so the port is only known to be free at that moment; a failed
    // listen gives 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString BinPath(const QString &program) {
    // An unset variable yields "/" followed by the program name.
    return qEnvironmentVariable("DUKAPO_BIN") + QLatin1Char('/') + program;
}

QString SourcePath(const QString &relative) {
    return qEnvironmentVariable("DUKAPO_SOURCE") + QLatin1Char('/') + relative;
}

TChildProgram::TChildProgram(const QString &program, const QStringList &arguments, const QString &stationHome) {
    // Merging puts stderr into output_ too.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (!stationHome.isEmpty()) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DUKAPO_HOME"), stationHome);
        process_.setProcessEnvironment(env);
    }
    // readyRead fires only while events are processed, so waitForOutput also reads directly.
    QObject::connect(&process_, &QProcess::readyRead, [this] { output_ += process_.readAll(); });
    process_.start(program, arguments);
    process_.waitForStarted(10000);
}

TChildProgram::~TChildProgram() {
    // The kill is followed by a wait of up to 5 s so the process is reaped before the QProcess
    // goes.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString RunProgram(const QString &program, const QStringList &arguments, int *exitCode) {
    QProcess process;
    process.start(program, arguments);
    // Only stdout is returned; a timeout or crash gives exit code -1.
    const bool ended = process.waitForFinished(60000);
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool TChildProgram::waitForOutput(const QString &text, std::chrono::milliseconds timeout) {
    const QByteArray needle = text.toUtf8();
    // The predicate also ends the wait when the program exits, and the final check then decides
    // the result.
    return WaitUntil(
               [&] {
                   output_ += process_.readAll();
                   return output_.contains(needle) || process_.state() == QProcess::NotRunning;
               },
               timeout) &&
           output_.contains(needle);
}

bool TChildProgram::terminate(std::chrono::milliseconds timeout) {
    if (process_.state() == QProcess::NotRunning)
        return true;
    process_.terminate();
    return process_.waitForFinished(int(timeout.count()));
}

bool WaitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // After the deadline pred() gets one last call, so a condition that became true late still
    // counts.
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        // Events are handled for up to 20 ms, then a 5 ms sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void KeepScreen(QWidget &widget, const QString &name) {
    const QString folder = qEnvironmentVariable("DUKAPO_KEEP_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Pending paints are processed so the grab shows the widget's current look.
    QApplication::processEvents();
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
