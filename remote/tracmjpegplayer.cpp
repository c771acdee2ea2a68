/*
 * Plays one recording for a remote client: OpenFile sets reader_, and the frame calls move its
 * position where needed and then go through Read, which fetches the frame. Without a reader they
 * return false and Percent gives 0.
 */
#include "remote/tracmjpegplayer.h"

#include <algorithm>

#include "recordings/format/openrecordingreader.h"

namespace vdl::remote {

tracmjpegplayer::~tracmjpegplayer() { CloseReader(); }

void tracmjpegplayer::CloseReader() {
    if (!reader_) return;
    // Errors on closing are swallowed, since the destructor comes through here too and must not
    // throw.
    try {
        reader_->Close();
    } catch (...) {
    }
    reader_.reset();
}

void tracmjpegplayer::OpenFile(const std::string& path) {
    // The same name is opened again when the last attempt left no reader.
    if (path == name_ && reader_) return;
    // No message callback: an unknown kind simply leaves the player without a reader. A file
    // that cannot be opened keeps the recording open now.
    auto reader = vdl::rec::OpenRecordingReader(path);
    CloseReader();
    reader_ = std::move(reader);
    name_ = path;
}

bool tracmjpegplayer::Read(std::string& jpeg, double& time) {
    if (!reader_) return false;
    time = 0;
    auto frame = reader_->ReadFrame(time);
    if (!frame) return false;
    jpeg.assign(frame->begin(), frame->end());
    return true;
}

bool tracmjpegplayer::NextFrame(std::string& jpeg, double& time) { return Read(jpeg, time); }

bool tracmjpegplayer::PreviousFrame(std::string& jpeg, double& time) {
    if (!reader_) return false;
    reader_->StepBack();
    return Read(jpeg, time);
}

bool tracmjpegplayer::FirstFrame(std::string& jpeg, double& time) {
    if (!reader_) return false;
    reader_->Rewind();
    return Read(jpeg, time);
}

bool tracmjpegplayer::LastFrame(std::string& jpeg, double& time) {
    if (!reader_) return false;
    reader_->SeekEnd();
    reader_->StepBack();
    const bool got = Read(jpeg, time);
    std::string later;
    double later_time = 0;
    // A frame still following after the step back is the later one and replaces the first;
    // otherwise the first result stands.
    if (Read(later, later_time)) {
        jpeg = std::move(later);
        time = later_time;
        return true;
    }
    return got;
}

void tracmjpegplayer::SetPercentage(std::int32_t percent) {
    // Out-of-range values are pulled in: 130 becomes 100 and -5 becomes 0.
    if (reader_) reader_->SetPercent(std::clamp(percent, 0, 100));
}

std::int32_t tracmjpegplayer::Percent() { return reader_ ? reader_->GetPercent() : 0; }

}  // namespace vdl::remote
