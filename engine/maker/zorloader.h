#pragma once
// Finding and loading the Zor camera library. VARDOLIN_ZOR_LIBRARY names the file when set;
// otherwise libxrlknc.so beside the executable, else wherever the system's library search
// finds it. A library that loads is kept for the rest of the run (its pictures and sessions
// may outlive any one camera); one that is absent or lacks a function is looked for again at
// the next logon, so installing it needs no restart.
#include <optional>
#include <string>

#include "engine/maker/zorlibrary.h"

namespace vdl::engine::maker {

struct ZorLibrary {
    std::string file;
    ZorCamLogonFn CamLogon = nullptr;
    ZorCamGetStreamDefFn CamGetStreamDef = nullptr;
    ZorCamSetStreamDefFn CamSetStreamDef = nullptr;
    ZorCamStartFn CamStart = nullptr;
    ZorCamSnapshotFn CamSnapshot = nullptr;
    ZorCamFreeBufferFn CamFreeBuffer = nullptr;
    ZorCamStopFn CamStop = nullptr;
    ZorCamLogoffFn CamLogoff = nullptr;
    ZorCamPositionFn CamPosition = nullptr;
};

// The file the library is loaded from (as given to dlopen).
std::string ZorLibraryFile();

// The loaded library, or nullptr with why in *error (the file and dlerror's text, or the
// missing function). Any thread.
const ZorLibrary* LoadZorLibrary(std::string* error);

}  // namespace vdl::engine::maker
