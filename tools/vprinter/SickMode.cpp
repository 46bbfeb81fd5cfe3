/*
 * Converts sick modes to and from their command-line names through one table, so parsing and
 * naming share the same spellings.
 */
#include "SickMode.h"

#include <array>
#include <utility>

namespace vprinter {

namespace {

constexpr std::array<std::pair<SickMode, const char *>, 5> kNames{{
    {SickMode::Ok, "ok"},
    {SickMode::Refuse, "refuse"},
    {SickMode::Stall, "stall"},
    {SickMode::HalfClose, "halfclose"},
    {SickMode::NoPaper, "nopaper"},
}};

} // namespace

// Exact, case-sensitive match; unknown text gives nullopt.
std::optional<SickMode> parseSickMode(QStringView name) {
    for (const auto &[mode, text] : kNames)
        if (name == QLatin1String(text))
            return mode;
    return std::nullopt;
}

// Empty for a value outside the table.
QString sickModeName(SickMode mode) {
    for (const auto &[m, text] : kNames)
        if (m == mode)
            return QLatin1String(text);
    return {};
}

} // namespace vprinter
