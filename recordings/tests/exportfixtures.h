#pragma once
// Fixtures of the export tests: motion-JPEG hour files of real JPEG pictures, and the real
// tools that look at what was written (ffprobe, ffmpeg, djpeg).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "platform/jpeg.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/peerprocess.h"

namespace vdl::rec::testkit {

// A picture with a pattern that differs by seed and is not symmetric (so a turn shows).
inline QImage PatternPicture(int w, int h, int seed) {
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb((x * 255 / w + seed * 40) & 255, (y * 255 / h) & 255,
                              (x < w / 4 && y < h / 3) ? 250 : (seed * 70) & 255));
    return img;
}

inline std::string JpegOf(const QImage& img) {
    return AsString(vdl::platform::EncodeJpeg(img, 90));
}

// An .mjpg hour file of these pictures, one second apart from `start`.
inline void WriteMjpg(const std::filesystem::path& p, const std::vector<std::string>& jpegs,
                      double start) {
    std::string bytes;
    for (std::size_t i = 0; i < jpegs.size(); ++i)
        bytes += MjpgRecord(jpegs[i], TimestampText(start + static_cast<double>(i) / 86400.0));
    WriteFile(p, bytes);
}

// Runs a program to its end and returns its standard output.
inline std::string RunTool(const std::string& program, const std::vector<std::string>& args) {
    vdl::testing::PeerProcess p(program, args, {vdl::testing::PeerOutput::kCapture, {}});
    if (!p.Started()) return {};
    return p.ReadAll(std::chrono::seconds(120));
}

// ffprobe's view of the first video stream: codec_name, width, height, r_frame_rate,
// nb_read_frames and TAG:title.
inline std::map<std::string, std::string> ProbeVideo(const std::filesystem::path& file) {
    const std::string out = RunTool(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height,r_frame_rate,nb_read_frames:stream_tags=title",
                    "-of", "default=nw=1", file.string()});
    std::map<std::string, std::string> fields;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// Every frame of the file as packed BGR rows, decoded by ffmpeg.
inline std::vector<std::string> DecodeFrames(const std::filesystem::path& file, int w, int h) {
    const std::string raw = RunTool(
        "ffmpeg", {"-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    const std::size_t size = static_cast<std::size_t>(w) * h * 3;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + size <= raw.size(); at += size)
        frames.push_back(raw.substr(at, size));
    return frames;
}

// The picture as djpeg decodes it with the fast DCT and without fancy upsampling, as packed
// BGR rows.
inline std::string DjpegBgr(const std::filesystem::path& jpeg) {
    const std::string ppm = RunTool("djpeg", {"-dct", "fast", "-nosmooth", "-ppm", jpeg.string()});
    // "P6\n<w> <h>\n255\n" then RGB.
    std::size_t at = 0;
    for (int fields = 0; fields < 4 && at < ppm.size();) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        ++fields;
    }
    std::string rgb = ppm.substr(std::min(at + 1, ppm.size()));
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    return rgb;
}

inline std::string Bytes(const QImage& bgr888) {
    std::string out;
    for (int y = 0; y < bgr888.height(); ++y)
        out.append(reinterpret_cast<const char*>(bgr888.constScanLine(y)),
                   static_cast<std::size_t>(bgr888.width()) * 3);
    return out;
}

}  // namespace vdl::rec::testkit
