#pragma once
// An encoded-video recording for the benchmarks: the ffmpeg program encodes a testsrc2 scene
// with libx264 (GOP 25, no B-frames, as cameras send) into a raw stream, whose packets then go
// through the station's own .fmpg writer. Made once per folder and size.
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include <QImage>

extern "C" {
#include <libavformat/avformat.h>
}

#include "bench/runffmpeg.h"
#include "platform/datetime.h"
#include "recordings/format/tmjpgwriter_ffmpeg.h"
#include "testing/fakeclock.h"

namespace vdl::bench {

// vdlmread as VDLMREAD names it, else the one built beside the benchmark (bench/<name> in the
// build folder; the programs are in bin/ beside it).
inline std::filesystem::path ReaderProgram() {
    if (const char* v = std::getenv("VDLMREAD"); v && *v) return v;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin" / "vdlmread";
}

struct FmpgRecording {
    std::filesystem::path raw;   // the elementary stream ffmpeg made
    std::filesystem::path fmpg;  // the same packets as the hour file 2012030509.fmpg
};

inline FmpgRecording MakeFmpgRecording(const std::filesystem::path& dir, int width, int height,
                                       int frames) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::filesystem::path folder = dir / "rec";
    FmpgRecording r{dir / "stream.h264", folder / "2012030509.fmpg"};
    if (std::filesystem::exists(r.fmpg)) return r;
    std::filesystem::create_directories(folder);
    RunFfmpeg({"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25",
               "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264",
               "-preset", "veryfast", "-x264-params", "keyint=25:min-keyint=25:scenecut=0",
               "-bf", "0", "-f", "h264", r.raw.string()});

    vdl::testing::FakeClock clock;
    clock.SetWall(vdl::platform::FromLocal({2012, 3, 5, 9, 0, 0, 0}));
    vdl::rec::tmjpgwriter_ffmpeg writer(
        clock, [&] { return folder.string() + "/"; }, [] { return QImage(); });
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, r.raw.c_str(), nullptr, nullptr) < 0) std::abort();
    AVPacket* pkt = av_packet_alloc();
    for (int i = 0; av_read_frame(in, pkt) >= 0; ++i) {
        (pkt->flags & AV_PKT_FLAG_KEY) ? writer.WriteKeyMarker() : writer.WriteOrdinaryMarker();
        writer.WriteText(
            std::span<const std::uint8_t>(pkt->data, static_cast<std::size_t>(pkt->size)));
        writer.WriteTimestamp(vdl::platform::EncodeDateTime({2012, 3, 5, 9, i / 60, i % 60, 0}));
        writer.WriteBoundary();
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    if (writer.HourFileName() != r.fmpg.string()) std::abort();
    writer.Close();
    return r;
}

}  // namespace vdl::bench
