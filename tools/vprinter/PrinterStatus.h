#pragma once

namespace vprinter {

// The byte a receipt printer answers to the real-time status request DLE EOT n (n = 1 printer, 2 off-line cause,
// 3 error, 4 paper roll sensor).
char realTimeStatus(int n, bool paperOut);

} // namespace vprinter
