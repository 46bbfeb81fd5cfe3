#include "CloudProgram.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    // The SQL driver and the picture writer are plugins, which need the application object.
    QCoreApplication app(argc, argv);
    return RunCloudsim(QCoreApplication::arguments());
}
