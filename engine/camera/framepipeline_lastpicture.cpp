// The camera's last picture, lastpic.jpg in its folder: the FTP upload and the alarm manager
// read it under the camera lock, so it is only written while holding that lock. Its bytes
// (with the caption, when the caption goes on it) are made on the camera's thread before
// the frame's hand-off. The alarm picture lastalm.jpg (in the recording folder) is written the
// same way, after a delivery that raised an alarm.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include <QImage>

#include "engine/helpers/captions.h"
#include "engine/camera/framepipeline.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "platform/posixfd.h"

namespace vdl::engine {

namespace {

constexpr int kCaptionQuality = 90;

// Through a second file swapped in by one rename, so a reader that does not take the lock (a
// browser on the camera folder) never sees half a picture, and one that has the old picture
// open keeps it whole. No fsync: the file is rewritten with every frame, and the next frame
// mends a picture lost in a crash.
//
// The new picture is swapped with the old one (RENAME_EXCHANGE) and the old one, now under the
// second name, is removed: ext4 sends a file to the disk at once when it is renamed over
// another, which every frame of every camera would pay for as a block write. Where the swap
// is not to be had (the first picture, a file system without it) a plain rename does.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw vdl::platform::VdlError("Et voi kirjoittaa tiedostoon " + path);
    bool ok = vdl::platform::WriteFully(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        throw vdl::platform::VdlError("Et voi kirjoittaa tiedostoon " + path);
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw vdl::platform::VdlError("Et voi kirjoittaa tiedostoon " + path);
    }
}

}  // namespace

FramePipeline::Bytes FramePipeline::LastPictureOf(
    const Bytes& jpeg, const std::function<QImage()>& full_picture) const {
    const auto caption = camera_.Host().Context().CaptionSettings.Get();
    // Without a caption the picture is the frame exactly as received.
    if (!caption->CaptionOn() || !caption->WriteToLastPic()) return jpeg;
    try {
        const auto settings = camera_.Settings();
        const std::string text =
            expandcaption(caption->Template(), settings->Name(), settings->Address(), Now());
        // Drawn on the full-size picture: lastpic.jpg keeps the size of the frame.
        QImage picture = full_picture();
        drawcaption(picture, text, *caption);
        return std::make_shared<const std::vector<std::uint8_t>>(
            vdl::platform::EncodeJpeg(picture, kCaptionQuality));
    } catch (const std::exception&) {
        // A caption that cannot be made (a broken template) leaves the plain picture.
        return jpeg;
    }
}

FramePipeline::Bytes FramePipeline::EveryThirtiethLastPicture(
    const std::function<Bytes()>& jpeg, const std::function<QImage()>& full_picture) {
    if (++bitmap_frame_counter_ < kBitmapLastPictureEvery) return nullptr;
    bitmap_frame_counter_ = 0;
    return LastPictureOf(jpeg(), full_picture);
}

void FramePipeline::WriteAlarmPicture(const Bytes& made, const std::function<Bytes()>& make) {
    try {
        const Bytes bytes = made ? made : make();
        // A picture that cannot be compressed leaves the previous alarm picture.
        if (bytes && !bytes->empty()) ReplaceFile(camera_.RecordFolder() + "lastalm.jpg", *bytes);
    } catch (const std::exception&) {
        // A full disk or a missing folder: the actions send the previous alarm picture.
    }
    camera_.AlarmPicture().Paid();
}

void FramePipeline::WriteLastPicture(std::span<const std::uint8_t> picture) {
    try {
        ReplaceFile(last_picture_file_, picture);
    } catch (const std::exception&) {
        // A full disk or a missing folder: the next frame tries again.
    }
}

}  // namespace vdl::engine
