#include "DeskWiring.h"

#include "ServiceDeskWatch.h"

TDeskServices CashierDeskServices() {
    TDeskServices services;
    services.serviceDeskRunning = ServiceDeskRunning;
    services.startServiceDesk = [] { StartServiceDesk(); };
    return services;
}
