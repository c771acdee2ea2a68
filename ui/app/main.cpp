// The station program. The main window is not built yet: for now the program prepares its
// program folder and says what exists, so ./run.sh has something real to start.
#include <csignal>
#include <cstdio>

#include <QApplication>

#include "platform/home.h"
#include "platform/thread/mainthread.h"

int main(int argc, char** argv) {
    // A write past the file-size limit must fail with EFBIG (and be reported by the writer),
    // not kill the station.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    vdl::platform::MainThread::Init();
    const auto home = vdl::platform::ProgramFolder();
    std::printf("vardolin: program folder %s\n", home.c_str());
    std::printf("vardolin: the main window is not built yet; nothing more to start.\n");
    vdl::platform::MainThread::Shutdown();
    return 0;
}
