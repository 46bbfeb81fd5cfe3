#pragma once

#include <string>

// Closes the connection of a request that is being served, without an answer: the socket whose peer is
// remoteAddr:remotePort and whose own port is localPort is shut down, so the server's answer cannot be
// written. Returns false when no such socket was found.
bool DropConnection(const std::string &remoteAddr, int remotePort, int localPort);
