#pragma once

#include <QString>

// The cashier desk keeps the print service desk running: it looks for the process by its program name and starts
// it from the folder of the running program when it is missing. The service desk inherits the environment, so it
// serves the same station folder.
bool ServiceDeskRunning();
// Starts DUKAPOSVR beside the running program, not waiting for it; false when it could not be started.
bool StartServiceDesk();
// The service desk's program file beside the running program.
QString ServiceDeskProgram();
