// The camera's last picture, lastpic.jpg in its folder: the FTP upload and the alarm manager
// read it under the camera lock, so it is only written while holding that lock. Its bytes
// (with the caption, when the caption goes on it) are made on the camera's thread before
// the frame's hand-off. The alarm picture lastalm.jpg (in the recording folder) is written the
// same way, after a delivery that raised an alarm.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>

#include "engine/helpers/captions.h"
#include "engine/camera/framepipeline.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

constexpr int kCaptionQuality = 90;

// Through a temporary file and a rename, so a reader that does not take the lock (a browser
// on the camera folder) never sees half a picture. No fsync: the file is rewritten with
// every frame, and the next frame mends a picture lost in a crash.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw vdl::platform::VdlError("Et voi kirjoittaa tiedostoon " + path);
        }
    }
    std::filesystem::rename(temp, path);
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
