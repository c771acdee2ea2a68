// The station program: choose the settings root and run the station (ui/stationprogram.h)
// with the operator's prompter.
#include <csignal>
#include <string>

#include <QApplication>

#include "engine/camera/tstreamthread.h"
#include "platform/home.h"
#include "platform/thread/mainthread.h"
#include "ui/qtprompter.h"
#include "ui/regkeyini.h"
#include "ui/stationapplication.h"
#include "ui/stationprogram.h"
#include "ui/tsupamain.h"

int main(int argc, char** argv) {
    // A write past the file-size limit must fail with EFBIG (and be reported by the writer),
    // not kill the station.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    vdl::ui::PrepareStationApplication(app);
    vdl::platform::MainThread::Init();

    vdl::ui::StationOptions options;
    for (int i = 1; i < argc; ++i) options.params.emplace_back(argv[i]);
    options.program_folder = vdl::platform::ProgramFolder();
    options.registry_root = vdl::ui::ReadRegistryRootChoice(options.program_folder / "vdlpro.ini");
    options.factory = vdl::engine::tstreamthread::Factory();

    int rc = 0;
    {
        vdl::ui::QtPrompter prompter;
        rc = vdl::ui::RunStationProgram(options, prompter,
                                        [&prompter](vdl::ui::Tsupamain& window) {
                                            prompter.SetParent(&window);
                                        });
    }
    vdl::platform::MainThread::Shutdown();
    return rc;
}
