// vprinter: a virtual ESC/POS network receipt printer for the station's tests and demo.
#include "ControlServer.h"
#include "JobFiles.h"
#include "Options.h"
#include "PrinterListener.h"
#include "StopSignals.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <vector>

using namespace vprinter;

namespace {

// Flushes each line so a reader on a pipe sees it at once.
void printLine(const QString &line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString &message) {
    std::fputs(("vprinter: " + message + '\n').toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    // The receipt pictures need fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Checked before parsing, so --help anywhere wins over any other argument error.
    if (app.arguments().contains(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto parsed = parseOptions(app.arguments().mid(1));
    if (const auto *error = std::get_if<QString>(&parsed)) {
        std::fputs(kUsage, stderr);
        // fail gives 1, so usage errors exit with 2 and other failures with 1.
        return fail(*error) + 1;
    }
    const Options &options = std::get<Options>(parsed);
    if (!QDir().mkpath(options.outDir))
        return fail(QStringLiteral("cannot create %1").arg(options.outDir));

    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, &QCoreApplication::quit);

    // Declared before the listeners, which keep a reference to it, so it is destroyed after them.
    const JobFiles files(options.outDir, [] { return QDateTime::currentDateTime(); });
    std::vector<std::unique_ptr<PrinterListener>> listeners;
    QList<PrinterListener *> printers;
    for (const ListenerOptions &listenerOptions : options.listeners) {
        listeners.push_back(std::make_unique<PrinterListener>(listenerOptions, files, printLine));
        QString error;
        if (!listeners.back()->start(&error))
            return fail(error);
        printers.append(listeners.back().get());
    }
    // Built even without --control; it is only started when an address was given, and the printed
    // port is the real one when 0 asked for a free port.
    ControlServer control(printers);
    if (options.control) {
        QString error;
        if (!control.start(*options.control, &error))
            return fail(error);
        printLine(QStringLiteral("control %1:%2").arg(options.control->host.toString()).arg(control.port()));
    }

    // Returns after quit from a stop signal; stop then ends each open job as "stopped", writing
    // and reporting it before the final line.
    app.exec();
    for (const auto &listener : listeners)
        listener->stop();
    printLine(QStringLiteral("stopped"));
    return 0;
}
