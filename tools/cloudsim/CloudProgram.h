#pragma once

#include <QStringList>

// The cloudsim program: without a command word the server, else one of the admin commands (order, fault,
// state, account) sent to a running server. Returns the exit code.
int RunCloudsim(const QStringList &arguments);
