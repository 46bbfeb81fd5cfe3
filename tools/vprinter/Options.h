#pragma once

#include "SickMode.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace vprinter {

struct Endpoint {
    QHostAddress host;
    quint16 port = 0; // 0: any free port, reported at start
};

struct ListenerOptions {
    Endpoint endpoint;
    int paperDots = 576;
    SickMode mode = SickMode::Ok;
};

struct Options {
    QList<ListenerOptions> listeners;
    QString outDir;
    std::optional<Endpoint> control;
};

extern const char *const kUsage;

// Reads the command line (without the program name); gives the options or the reason they are wrong.
std::variant<Options, QString> parseOptions(const QStringList &arguments);

} // namespace vprinter
