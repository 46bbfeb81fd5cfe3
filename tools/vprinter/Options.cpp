/*
 * Turns the command line into the list of listeners, the output directory and the optional control
 * address, or into a one-line reason for refusing it. Arguments come strictly as name/value pairs.
 * A listener's paper width and mode stay unset while reading, and take the --paper and --sick
 * defaults only once the whole line is read, so those options apply wherever they appear. The
 * usage text serves both --help and errors.
 */
#include "Options.h"

namespace vprinter {

const char *const kUsage =
    "usage: vprinter --listen HOST:PORT[,PAPER[,MODE]] [--listen ...] --out DIR\n"
    "                [--paper 80|56] [--sick MODE] [--control HOST:PORT]\n"
    "  PAPER  80 (576 dots, the default) or 56 (384 dots); --paper sets it for listeners that name none\n"
    "  MODE   ok, refuse, stall, halfclose or nopaper; --sick sets it for listeners that name none\n"
    "  PORT   0 takes a free port; the listening line tells which\n"
    "  --control takes lines \"PORT MODE\", \"all MODE\" or \"list\" and answers one line each\n"
    "One connection is one job; each finished job prints\n"
    "  job port=P seq=N bytes=B lines=L cut=yes|no status=S unknown=U end=closed|halfclose|idle|stopped file=F\n"
    "where F is DIR/P-NNNN-yyyyMMdd-HHmmss-zzz.txt, with the .png picture and the .bin bytes beside it.\n";

namespace {

// Splits at the last colon so IPv6 hosts keep theirs: "::1:9100" gives host ::1, port 9100. A
// missing colon (-1) or an empty host (0) fails, as do hostnames, an empty or non-numeric port and
// ports over 65535; port 0 passes.
std::optional<Endpoint> parseEndpoint(const QString &text) {
    const auto colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    Endpoint endpoint;
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    if (!endpoint.host.setAddress(text.left(colon)) || !portOk || port > 65535)
        return std::nullopt;
    endpoint.port = quint16(port);
    return endpoint;
}

// Paper width in millimetres to printable dots; any other text fails.
std::optional<int> parsePaper(const QString &text) {
    if (text == QLatin1String("80"))
        return 576;
    if (text == QLatin1String("56"))
        return 384;
    return std::nullopt;
}

} // namespace

std::variant<Options, QString> parseOptions(const QStringList &arguments) {
    // Keeps unset what the listener did not name, so the defaults can be filled in after the loop.
    struct Pending {
        Endpoint endpoint;
        std::optional<int> paperDots;
        std::optional<SickMode> mode;
    };
    QList<Pending> listeners;
    Options options;
    int defaultPaper = 576;
    SickMode defaultMode = SickMode::Ok;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // Every option takes a value, so a name in last place is an error.
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 needs a value").arg(name);
        const QString value = arguments[++i];
        if (name == QLatin1String("--listen")) {
            const QStringList parts = value.split(QLatin1Char(','));
            Pending listener;
            const auto endpoint = parseEndpoint(parts[0]);
            // At most HOST:PORT,PAPER,MODE; a fourth part is refused.
            if (!endpoint || parts.size() > 3)
                return QStringLiteral("bad listener %1").arg(value);
            listener.endpoint = *endpoint;
            if (parts.size() > 1 && !(listener.paperDots = parsePaper(parts[1])))
                return QStringLiteral("bad paper width in %1").arg(value);
            if (parts.size() > 2 && !(listener.mode = parseSickMode(parts[2])))
                return QStringLiteral("bad mode in %1").arg(value);
            listeners.append(listener);
        } else if (name == QLatin1String("--out")) {
            options.outDir = value;
        } else if (name == QLatin1String("--paper")) {
            const auto paper = parsePaper(value);
            if (!paper)
                return QStringLiteral("bad paper width %1").arg(value);
            defaultPaper = *paper;
        } else if (name == QLatin1String("--sick")) {
            const auto mode = parseSickMode(value);
            if (!mode)
                return QStringLiteral("bad mode %1").arg(value);
            defaultMode = *mode;
        } else if (name == QLatin1String("--control")) {
            if (!(options.control = parseEndpoint(value)))
                return QStringLiteral("bad control address %1").arg(value);
        } else {
            return QStringLiteral("unknown option %1").arg(name);
        }
    }
    if (listeners.isEmpty())
        return QStringLiteral("no --listen given");
    if (options.outDir.isEmpty())
        return QStringLiteral("no --out given");
    for (const Pending &p : listeners)
        options.listeners.append({p.endpoint, p.paperDots.value_or(defaultPaper), p.mode.value_or(defaultMode)});
    return options;
}

} // namespace vprinter
