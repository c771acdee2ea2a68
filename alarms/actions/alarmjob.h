#pragma once
// What one remote alarm action works on: the camera, its own copy of the alarm settings taken
// when the alarm arrived, and copies of the program-wide records it reads (mail and proxy
// log-ons, proxy, FTP), so no action reads a record the main thread may be rewriting.
#include <memory>

#include "alarms/manager/talarmsettingsrec.h"
#include "engine/settings/ftpsettingsrecord.h"
#include "engine/settings/tconfigrec.h"
#include "engine/settings/textra1rec.h"

namespace vdl::engine {
class twebcam;
}

namespace vdl::alarms {

struct RemoteRecords {
    vdl::engine::textra1rec extra1;
    vdl::engine::tconfigrec config;
    vdl::engine::FtpSettingsRecord ftp;
};

struct AlarmJob {
    int index = 0;  // zero-based camera index
    // The alarm manager keeps the camera alive while any action of it runs (the camera manager
    // joins a camera's actions before it frees the camera).
    vdl::engine::twebcam* camera = nullptr;
    talarmsettingsrec settings;
    std::shared_ptr<const RemoteRecords> records;
};

}  // namespace vdl::alarms
