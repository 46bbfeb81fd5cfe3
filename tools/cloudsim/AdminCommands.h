#pragma once

#include <QStringList>

// True for the words of the admin commands: order, fault, state, account.
bool IsAdminCommand(const QString &word);

// Runs "cloudsim <command> [options]" against a running server (--url, default http://127.0.0.1:8086):
// prints the JSON answer and returns 0 when its success is "1".
int RunAdminCommand(const QStringList &arguments);
