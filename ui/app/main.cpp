// The station program. The main window is not built yet: for now the program prepares its
// program folder and says what exists, so ./run.sh has something real to start.
#include <cstdio>

#include <QApplication>

#include "platform/home.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto home = vdl::platform::ProgramFolder();
    std::printf("vardolin: program folder %s\n", home.c_str());
    std::printf("vardolin: the main window is not built yet; nothing more to start.\n");
    return 0;
}
