#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a Qt application (offscreen platform), so timers, sockets, widgets and
// the SQL drivers work as they do in the programs.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
