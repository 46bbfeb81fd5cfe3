#include "PrinterStatus.h"

namespace vprinter {

namespace {

constexpr char kFixedBits = 0x12;      // bits 1 and 4 are always set
constexpr char kOffline = 0x08;        // n = 1: the printer is off line
constexpr char kStoppedNoPaper = 0x20; // n = 2: printing stopped because the paper ran out
constexpr char kPaperEnd = 0x60;       // n = 4: the paper roll end sensor sees no paper

} // namespace

char realTimeStatus(int n, bool paperOut) {
    if (!paperOut)
        return kFixedBits;
    switch (n) {
    case 1:
        return kFixedBits | kOffline;
    case 2:
        return kFixedBits | kStoppedNoPaper;
    case 4:
        return kFixedBits | kPaperEnd;
    default:
        return kFixedBits;
    }
}

} // namespace vprinter
