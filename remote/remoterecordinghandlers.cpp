// The recording commands of a request: the lists of a camera's recordings and the client's
// own player. Folders are read and recordings decoded here, on the request worker; the
// camera's data folder is the one thing taken on the main thread.
#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "platform/thread/td5thread.h"
#include "remote/parseremoterequest.h"
#include "remote/tmessagehandlerthread.h"
#include "remote/tracmjpegplayer.h"
#include "remote/tremotecamerarec.h"

namespace vdl::remote {

namespace fs = std::filesystem;

namespace {

// Gives "" when there is no manager or no such camera; callers report that as a file error.
std::string DataFolderOf(const RemoteHooks& hooks, int number) {
    std::string folder;
    vdl::platform::Synchronize([&] {
        auto* m = hooks.Manager ? hooks.Manager() : nullptr;
        if (auto* cam = m ? m->CameraByIndex(number) : nullptr) folder = cam->RecordFolder();
    });
    return folder;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A recording name names a file of the folder itself: no separators, no "..", no control
// characters.
bool SafeRecordingName(const std::string& name) {
    // The two dots are refused anywhere in the name, so "a..b.mjpg" fails too.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass for a control
        // character; the cast keeps accented names valid.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 32 || u == 127;
    });
}

// The file of folder whose name equals name without regard to case (lists and the HTTP form
// send names in lower case); "" when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name) {
    std::error_code ec;
    const fs::path exact = fs::path(folder) / name;
    // The exact name is tried first: it saves the scan and wins when two files differ only in
    // case.
    if (fs::is_regular_file(exact, ec)) return exact.string();
    const std::string wanted = AsciiLower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && AsciiLower(it->path().filename().string()) == wanted)
            return it->path().string();
    }
    return {};
}

}  // namespace

// Collects the names first and writes them afterwards, so a folder that fails halfway gives an
// error and no partial list. A folder without recordings gives an empty list and the OK status.
void tmessagehandlerthread::ListRecordings(bool text) {
    reply_.set_status(RemoteStatusFileError);
    if (!CameraChecked()) return;
    const std::string folder = DataFolderOf(*env_.hooks, request_.camnum());
    if (folder.empty()) return;
    std::error_code ec;
    // The set sorts the names and merges those that differ only in case: "A.mjpg" and "a.mjpg" are
    // listed once.
    std::set<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry whose type cannot be read is skipped; the increment sets ec afresh, so only a
        // failed open or step ends the loop.
        if (!it->is_regular_file(ec)) continue;
        const std::string name = AsciiLower(it->path().filename().string());
        if (EndsWith(name, ".mjpg") || EndsWith(name, ".fmpg")) names.insert(name);
    }
    if (ec) return;
    for (const auto& name : names) {
        if (text) {
            payload_ += name + "\r\n";
        } else {
            tremotefilename entry;
            // The binary entry takes at most 16 characters, while the text form above sends the
            // whole name.
            entry.set_name(name.substr(0, 16));
            payload_.append(entry.bytes.begin(), entry.bytes.end());
        }
    }
    reply_.set_status(RemoteStatusOk);
}

// Opens a recording in the client's own player, which later frame and percentage commands then
// use. The name is checked before it is joined to the folder, and then matched to a real file
// there.
void tmessagehandlerthread::SetFileName() {
    reply_.set_status(RemoteStatusFileError);
    if (!CameraChecked() || !client_) return;
    const std::string name = request_.mjpfile();
    if (!SafeRecordingName(name)) return;
    const std::string folder = DataFolderOf(*env_.hooks, request_.camnum());
    if (folder.empty()) return;
    const std::string path = FindInFolder(folder, name);
    if (path.empty()) return;
    // Requests run on several workers, so each use of the player holds this lock; the folder
    // search is done before taking it.
    std::lock_guard lock(client_->player_lock);
    client_->player->OpenFile(path);
    reply_.set_mjppercentage(0);
    reply_.set_status(RemoteStatusOk);
}

// Moves the client's player and sends the frame it lands on. A code other than next, previous or
// first reads the last frame. The no-frame status stands until a frame has been read.
void tmessagehandlerthread::FrameCommand(std::int32_t code) {
    reply_.set_status(RemoteStatusNoFrame);
    if (!CameraChecked() || !client_) return;
    std::string jpeg;
    double time = 0;
    std::int32_t percent = 0;
    {
        std::lock_guard lock(client_->player_lock);
        tracmjpegplayer& p = *client_->player;
        bool got = false;
        switch (code) {
            case kCmdGetNextFrame: got = p.NextFrame(jpeg, time); break;
            case kCmdGetPreviousFrame: got = p.PreviousFrame(jpeg, time); break;
            case kCmdGetFirstFrame: got = p.FirstFrame(jpeg, time); break;
            default: got = p.LastFrame(jpeg, time); break;
        }
        if (!got) return;
        // Read under the same lock as the frame, so another request cannot move the player in
        // between. Scaling comes after the lock is released.
        percent = p.Percent();
    }
    ScalePicture(jpeg);
    reply_.set_frame_time(time);
    payload_ = std::move(jpeg);
    reply_.set_mjppercentage(percent);
    reply_.set_status(RemoteStatusOk);
}

// Replies with the position read back from the player, which need not equal the one asked for.
// With no recording open, the reply is left as it was.
void tmessagehandlerthread::SetPercentage() {
    if (!CameraChecked() || !client_) return;
    std::lock_guard lock(client_->player_lock);
    tracmjpegplayer& p = *client_->player;
    if (!p.HasReader()) return;
    p.SetPercentage(request_.mjppercentage());
    reply_.set_mjppercentage(p.Percent());
}

}  // namespace vdl::remote
