#pragma once
// Fixtures of the player tests: a recording fake of the window, a progress window that counts,
// and .mjpg hour files of real JPEG pictures, each frame of its own colour.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QImage>

#include "platform/jpeg.h"
#include "recordings/format/openrecordingreader.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tests/recfixtures.h"
#include "recordings/player/playercontroller.h"

namespace vdl::rec::testkit {

namespace rk = vdl::rec::testkit;

struct FakeView final : PlayerView {
    std::vector<QImage> shown;
    std::vector<std::string> messages;
    std::string time_text;
    std::string caption;
    std::string hint;
    int interval = 0;
    int position = -1;
    bool play_down = false;
    std::map<PlayerTimer, bool> timers;
    std::map<PlayerTimer, int> starts;

    void ShowPicture(const QImage& p) override { shown.push_back(p); }
    void SetPosition(int percent) override { position = percent; }
    void SetTimeText(const std::string& t) override { time_text = t; }
    void SetPlayDown(bool d) override { play_down = d; }
    void SetSpeed(int ms, const std::string& h) override { interval = ms, hint = h; }
    void SetTimer(PlayerTimer t, bool on) override {
        timers[t] = on;
        if (on) ++starts[t];
    }
    void SetCaption(const std::string& c) override { caption = c; }
    void ShowMessage(const std::string& m) override { messages.push_back(m); }
    bool On(PlayerTimer t) { return timers[t]; }
};

struct CountingProgress final : ProgressSink {
    int begun = 0, ended = 0;
    int cancel_after = -1;  // Cancelled() answers true from this call on
    int asked = 0;
    std::vector<std::string> labels;
    void Begin(const std::string&) override { ++begun; }
    void SetLabel(const std::string& t) override { labels.push_back(t); }
    void SetBar(int) override {}
    bool Cancelled() override { return cancel_after >= 0 && asked++ >= cancel_after; }
    void End() override { ++ended; }
};

// A frame of the clip: its picture's bytes, its time (0 for a stamp that does not parse) and
// where its record starts in the file.
struct ClipFrame {
    std::vector<std::uint8_t> jpeg;
    double time = 0;
    std::int64_t offset = 0;
};

inline std::vector<std::uint8_t> ColourJpeg(int n, QSize size = {64, 48}) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor((n * 53) % 256, (n * 97 + 40) % 256, (n * 29 + 80) % 256));
    return vdl::platform::EncodeJpeg(image, 90);
}

// Frames one second apart from `start`; frames whose index is in bad_stamps get a stamp that
// does not parse.
inline std::vector<ClipFrame> WriteClip(const std::filesystem::path& path, double start, int count,
                                        std::vector<int> bad_stamps = {}, QSize size = {64, 48}) {
    std::vector<ClipFrame> frames;
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        ClipFrame f;
        f.jpeg = ColourJpeg(i, size);
        f.offset = static_cast<std::int64_t>(bytes.size());
        const double t = start + i / 86400.0;
        const bool bad = std::find(bad_stamps.begin(), bad_stamps.end(), i) != bad_stamps.end();
        f.time = bad ? 0 : vdl::rec::ParseTimestamp(vdl::rec::TimestampText(t));
        bytes += rk::MjpgRecord(rk::AsString(f.jpeg),
                                bad ? std::string("xxxxxxxxxxxxxx") : vdl::rec::TimestampText(t));
        frames.push_back(std::move(f));
    }
    rk::WriteFile(path, bytes);
    return frames;
}

inline PlayerTools FileTools() {
    PlayerTools tools;
    tools.open_reader = [](const std::string& path) {
        return vdl::rec::OpenRecordingReader(path);
    };
    tools.rotate180 = [](const QImage& i) { return i.mirrored(true, true); };
    return tools;
}

inline QImage Decoded(const ClipFrame& f) {
    return vdl::platform::DecodeJpeg(f.jpeg);
}

}  // namespace vdl::rec::testkit
