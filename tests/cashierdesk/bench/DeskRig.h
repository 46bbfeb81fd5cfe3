#pragma once

#include "CloudsimRun.h"
#include "DeskServices.h"
#include "TestSupport.h"
#include "dmPub.h"

#include <memory>

// A cashier desk on a temporary station, logged in to the demo shop of a cloud simulator in the cloud service
// mode, as the login would leave it; the service desk is not kept running.
class TDeskRig {
public:
    // cloudTimeoutMs: connect + transfer time-out of one cloud request.
    explicit TDeskRig(const QString &loginUrl, const QString &syncUrl, int cloudTimeoutMs = 10000);
    TDeskServices services() const;

private:
    TTempStation station_;
    TScopedPrompts prompts_;
    TDmConn dm_;
};
