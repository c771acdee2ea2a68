// The main window's recording player: made on first use, opened from "&Tallenteet".
#include "ui/tsupamain.h"

#include "ui/player/playertools.h"

namespace vdl::ui {

Tmjpegplayer& Tsupamain::Player() {
    if (!player_) {
        PlayerStation station;
        station.context = &station_.Context();
        station.manager = [this] { return station_.WebcamManager(); };
        station.select_camera = [this](int number) { SelectCamera(number); };
        player_ = new Tmjpegplayer(station, prompter_, this);
        if (station_.Channels().request[0] != 0)
            player_->SetMailbox(station_.Mailbox(), station_.Channels());
    }
    return *player_;
}

void Tsupamain::PlayMJPEG1Click() {
    station_.Gates().CheckOperatorPassword();
    PlayerStation station;
    station.context = &station_.Context();
    station.manager = [this] { return station_.WebcamManager(); };
    const auto path = prompter_.ChooseOpenFile(
        {"Esitä tallenne", CameraRecordFolder(station, station_.Context().CurrentCamera.load()),
         "", "Tallenteet (*.mjpg *.fmpg);;MJPEG (*.mjpg);;FMPG (*.fmpg)"});
    if (path) Player().PlayFile(*path);
}

}  // namespace vdl::ui
