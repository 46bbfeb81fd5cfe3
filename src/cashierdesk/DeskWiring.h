#pragma once

#include "DeskServices.h"

// The services of the cashier desk as the program runs them: login, exit, service desk watchdog and the dialogs
// that this build has.
TDeskServices CashierDeskServices();
