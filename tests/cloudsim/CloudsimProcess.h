#pragma once

#include "TestSupport.h"

#include <QStringList>

// A real cloudsim program on a free loopback port with the demo shop, ended when the object goes.
class TCloudsimProcess {
public:
    explicit TCloudsimProcess(const QStringList &extraArguments = {}, int port = FreeTcpPort())
        : port_(port),
          program_(BinPath(QStringLiteral("cloudsim")), QStringList{QStringLiteral("--port"), QString::number(port),
                                                                    QStringLiteral("--seed"), QStringLiteral("demo")} +
                                                            extraArguments) {
        started_ = program_.waitForOutput(QStringLiteral("listening"));
    }

    bool started() const { return started_; }
    int port() const { return port_; }
    TChildProgram &program() { return program_; }

private:
    int port_;
    TChildProgram program_;
    bool started_ = false;
};
