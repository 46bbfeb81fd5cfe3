#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vprinter {

// How a virtual printer misbehaves, to try the station against broken printers.
enum class SickMode {
    Ok,        // a healthy printer
    Refuse,    // nobody listens: connections are refused
    Stall,     // accepts the connection and never reads from it
    HalfClose, // reads the first bytes, then closes in the middle of the job
    NoPaper,   // prints, but answers status requests with "paper out"
};

std::optional<SickMode> parseSickMode(QStringView name);
QString sickModeName(SickMode mode);

} // namespace vprinter
