#pragma once

#include <QString>

// The cashier desk keeps the print service desk of its station running: it asks for the service desk's window of
// this station and starts DUKAPOSVR from the folder of the running program when there is none. The service desk
// inherits the environment, so it serves the same station folder.
bool ServiceDeskRunning();
// Starts DUKAPOSVR beside the running program, not waiting for it; false when it could not be started.
bool StartServiceDesk();
// The service desk's program file beside the running program.
QString ServiceDeskProgram();
