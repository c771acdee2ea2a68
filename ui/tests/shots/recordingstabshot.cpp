// Shows the recordings tab "Tallenteet" under a virtual X server, for the screenshot test:
// eight hour files of the folder VARDOLIN_HOME names, each first picture of the colour
// kRecordingsShotColour, so their thumbnails show once the worker has built them, and an
// ".fmpg" whose bitmap is missing (its icon). Runs until it is killed.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QMainWindow>

#include "platform/jpeg.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/scriptedprompter.h"
#include "ui/browser/diskthumbs.h"
#include "ui/browser/recordingstab.h"
#include "ui/tests/shots/paintreport.h"
#include "ui/tests/shots/recordingsshotcolour.h"
#include "ui/tprogress.h"

namespace fs = std::filesystem;
namespace rk = vdl::rec::testkit;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdl::ui::testkit::PaintReport paints;
    const char* home_env = std::getenv("VARDOLIN_HOME");
    if (!home_env) return 2;
    const fs::path folder = fs::path(home_env) / "Piha";
    fs::create_directories(folder);
    QImage picture(QSize(640, 480), QImage::Format_RGB888);
    picture.fill(vdl::ui::testkit::kRecordingsShotColour);
    const std::string jpeg = rk::AsString(vdl::platform::EncodeJpeg(picture, 95));
    for (int hour = 8; hour < 16; ++hour) {
        const std::string stamp = "20260310" + vdl::rec::TwoDigits(hour);
        rk::WriteFile(folder / (stamp + ".mjpg"), rk::MjpgRecord(jpeg, stamp + "0000"));
    }
    rk::WriteFile(folder / "2026031016.fmpg", "encoded");

    vdl::engine::tmaincontext context;
    vdl::testing::ScriptedPrompter prompter;
    vdl::ui::PasswordGates gates(context, prompter, [](bool) {});
    vdl::ui::DiskThumbs thumbs;
    auto& browser = thumbs.Manager();
    vdl::ui::Tprogress progress;
    vdl::ui::RecordingsCommands commands(context, gates, prompter, browser, progress, {});
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallenteet"));
    auto* tab = new vdl::ui::RecordingsTab(
        browser, commands, [](const std::function<void()>& c) { c(); }, [] { return true; }, &window);
    tab->SetSearch([] {});
    window.setCentralWidget(tab);
    window.resize(520, 380);
    window.move(20, 20);
    browser.SetKinds(17);
    browser.SetActive(true);
    browser.OpenFolder(folder.string());
    window.show();
    tab->Activate();
    return app.exec();
}
