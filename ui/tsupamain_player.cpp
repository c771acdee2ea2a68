// The main window's recording player: made on first use, opened from "&Tallenteet".
#include "ui/tsupamain.h"

#include "recordings/export/exportavi.h"
#include "ui/export/aviexportdialogs.h"
#include "ui/export/mjpegavicommand.h"
#include "ui/player/playertools.h"

namespace vdl::ui {

// Creates the recording player on first use and returns the same one afterwards, wired to the
// station for cameras, printing and AVI export. Because the wiring happens once, the browser and
// the mailbox are taken as they are at that first call, whereas the manager and the export rate
// are fetched through callbacks each time. The window is the player's parent and so owns it.
Tmjpegplayer& Tsupamain::Player() {
    if (!player_) {
        PlayerStation station;
        station.context = &station_.Context();
        station.manager = [this] { return station_.WebcamManager(); };
        station.select_camera = [this](int number) { SelectCamera(number); };
        player_ = new Tmjpegplayer(station, prompter_, this);
        WirePlayerTools(*player_);
        player_->SetImageProc(imageproc_);
        player_->CaptionsDialog = [this] { station_.RunCommand([this] { Captions1Click(); }); };
        if (auto* browser = station_.DiskThumbManager()) player_->SetBrowser(browser);
        // A first element of 0 in the request channel means there is none, and the player is then
        // left without a mailbox.
        if (station_.Channels().request[0] != 0)
            player_->SetMailbox(station_.Mailbox(), station_.Channels());
    }
    return *player_;
}

// The player prints through the station's printer object and converts through the AVI export.
void Tsupamain::WirePlayerTools(Tmjpegplayer& player) {
    // The callback is set only if a printer exists now, and it looks the printer up again for each
    // picture because that may have changed since.
    if (station_.Printer()) {
        player.PrintPicture = [this](const std::vector<std::uint8_t>& jpeg, int depth) {
            if (auto* printer = station_.Printer()) printer->PrintJPEG(jpeg, depth);
        };
    }
    player.AviFrameRate = [this] { return TakeAviFrameRate(station_.Context().Extra1); };
    player.ExportAvi = [this](const vdl::rec::AviFrameSource& next_frame,
                              const std::function<void()>& progress, int rate, QImage& bitmap) {
        try {
            // The two sides signal the end in opposite ways: next_frame returns true while there
            // is a frame, and the export wants end set to true when there is none. The progress
            // text and the flag the export passes are ignored.
            vdl::rec::ExportAVI(
                PrompterAviDialogs(prompter_), -1,
                [&next_frame](int n, QImage& b, bool& end) { end = !next_frame(n, b); },
                [&progress](int, const std::string&, bool&) { progress(); }, rate, bitmap);
        } catch (const std::exception& e) {
            // The failure is shown here and goes no further, so the player carries on after a
            // failed export.
            prompter_.ShowMessage(std::string(kAviCreateError) + "\n" + e.what(),
                                  MessageKind::Error);
        }
    };
}

void Tsupamain::PlayMJPEG1Click() {
    station_.Gates().CheckOperatorPassword();
    // This station is filled just far enough to work out the current camera's folder for the file
    // dialog; the player has its own copy. A cancelled choice therefore does not create the
    // player.
    PlayerStation station;
    station.context = &station_.Context();
    station.manager = [this] { return station_.WebcamManager(); };
    const auto path = prompter_.ChooseOpenFile(
        {"Esitä tallenne", CameraRecordFolder(station, station_.Context().CurrentCamera.load()),
         "", "Tallenteet (*.mjpg *.fmpg);;MJPEG (*.mjpg);;FMPG (*.fmpg)"});
    // The chosen recording starts playing at once, from its beginning, unturned.
    if (path) Player().PlayFile(*path, true, false, 0);
}

}  // namespace vdl::ui
