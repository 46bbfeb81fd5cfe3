/*
 * Builds TCloudOptions from the command line. The defaults of a default-constructed TCloudOptions
 * are shown in the help and returned for any option not given. Whole-number options are
 * range-checked, and --seed accepts only demo. The installer-damage name and each --fault rule are
 * converted by their own parsers. Every error becomes std::invalid_argument, while --help prints
 * and ends the process.
 */
#include "CloudOptions.h"

#include <QCommandLineParser>

#include <stdexcept>

namespace {

// toInt fails on an empty or non-numeric value. For example, "--port abc" or "--port -1" with
// least 0 both throw, and the message names the option and the lower bound.
int WholeOption(const QCommandLineParser &parser, const QString &name, int least) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < least)
        throw std::invalid_argument("--" + name.toStdString() + " needs a whole number of at least " +
                                    std::to_string(least));
    return value;
}

} // namespace

TCloudOptions ParseServerOptions(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cloud service simulator of the station. Commands to a running server: cloudsim order|fault|"
                       "state|account --help."));
    parser.addHelpOption();
    TCloudOptions options;
    // The defaults are read from options before any field is overwritten, so the help text and the
    // fallbacks agree.
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port (0: any free port)."), QStringLiteral("port"),
         QString::number(options.server.port)},
        {QStringLiteral("bind"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
         options.server.bind},
        {QStringLiteral("db"), QStringLiteral("SQLite file of the state (default: in memory)."), QStringLiteral("file"),
         options.dbFile},
        {QStringLiteral("salt"), QStringLiteral("Signature salt (default: the station's default)."),
         QStringLiteral("text"), options.server.salt},
        {QStringLiteral("seed"), QStringLiteral("Data to start with: demo."), QStringLiteral("name")},
        {QStringLiteral("demo-password"), QStringLiteral("Password of the demo account 8001."), QStringLiteral("text"),
         options.demoPassword},
        {QStringLiteral("demo-orders-every"), QStringLiteral("Place a random order every N seconds."),
         QStringLiteral("seconds"), QStringLiteral("0")},
        {QStringLiteral("release"), QStringLiteral("Release offered by the action version."), QStringLiteral("version"),
         options.release.version},
        {QStringLiteral("release-notes"), QStringLiteral("Notes of the offered release."), QStringLiteral("text"),
         options.release.notes},
        {QStringLiteral("installer-damage"),
         QStringLiteral("Spoil the installer download: none, corrupt (one byte changed) or short (half of it)."),
         QStringLiteral("kind"), QStringLiteral("none")},
        {QStringLiteral("fault"),
         QStringLiteral("A fault: KIND:SETTINGS with KIND delay, http500, nonjson or close and SETTINGS ms=N "
                        "(delay), share=P (0..1) or next=N, joined by commas; e.g. delay:ms=500,share=0.5 or "
                        "close:next=2. Repeatable."),
         QStringLiteral("rule")},
    });
    // parse, unlike process, hands unknown options and missing values back as error text instead
    // of exiting.
    if (!parser.parse(arguments))
        throw std::invalid_argument(parser.errorText().toStdString());
    // showHelp prints the help and exits the process with status 0, so nothing after it runs.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // Any positional word reaching this parser is refused, and the message names the first one.
    if (!parser.positionalArguments().isEmpty())
        throw std::invalid_argument("unknown command " + parser.positionalArguments().first().toStdString());
    options.server.port = WholeOption(parser, QStringLiteral("port"), 0);
    options.server.bind = parser.value(QStringLiteral("bind"));
    options.server.salt = parser.value(QStringLiteral("salt"));
    options.dbFile = parser.value(QStringLiteral("db"));
    // --seed has no default, so isSet tells an absent seed apart from a given one.
    if (parser.isSet(QStringLiteral("seed"))) {
        if (parser.value(QStringLiteral("seed")) != QLatin1String("demo"))
            throw std::invalid_argument("--seed knows only demo");
        options.seedDemo = true;
    }
    options.demoPassword = parser.value(QStringLiteral("demo-password"));
    // Zero is both the lowest accepted value and the default.
    options.demoOrdersEvery = WholeOption(parser, QStringLiteral("demo-orders-every"), 0);
    options.release = {parser.value(QStringLiteral("release")), parser.value(QStringLiteral("release-notes"))};
    options.server.installerDamage = InstallerDamageNamed(parser.value(QStringLiteral("installer-damage")));
    // values() returns every --fault occurrence in command-line order, and each is parsed and
    // appended in that order.
    for (const QString &fault : parser.values(QStringLiteral("fault")))
        options.faults.push_back(TFaultRule::fromText(fault));
    return options;
}
