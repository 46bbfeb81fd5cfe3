#pragma once

#include <QNetworkInformation>

#include <optional>

// Whether this machine has a network connection, as the system sees it: the network-reachability backend's
// answer when one loads, otherwise whether some interface other than the loopback is up, running and has an
// address. Safe to call from any thread.
bool IsNetworkConnected();

// The reachability backend's answer; none while no backend is loaded or it does not know. The backend is loaded
// once, on the application's thread: a first call from another thread has it loaded there and answers none.
std::optional<bool> ReachabilityAnswer();

// Some interface other than the loopback is up, running (has a carrier) and holds an address.
bool HasConnectedInterface();

// What a reachability level says about being connected: a local network or the Internet counts, as the Windows
// connection state counted a LAN; none for Unknown.
std::optional<bool> ConnectedFromReachability(QNetworkInformation::Reachability reachability);
