#pragma once
// Fixtures for the reader tests: encoded-video recordings made at test time with the ffmpeg
// program (lavfi testsrc through libx264 or mpeg4 into a raw stream), whose packets go through
// the station's own .fmpg writer; a port pool of the test's own; the reader program's path.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "recordings/format/link/readerports.h"

namespace vdl::reader::testkit {

struct Recording {
    std::filesystem::path raw;   // the elementary stream ffmpeg made
    std::filesystem::path fmpg;  // the same packets as a recording
    std::vector<double> stamps;  // each packet's stamp, in file order (one second apart)
    std::vector<bool> keys;
    std::vector<std::int64_t> offsets;  // each record's offset in the .fmpg
    std::int64_t size = 0;
};

// encoder: "h264", "h264b" (with B-frames) or "mpeg4". GOP of 10 frames.
Recording MakeRecording(const std::filesystem::path& dir, const std::string& encoder, int frames,
                        int width = 160, int height = 120);

// Colour bars through libx264 that signal their colours: pix_fmt "yuv420p" (limited range)
// or "yuvj420p" (full range), and ffmpeg's colour options ("-colorspace", "bt709", ...).
struct ColourClip {
    int width = 0;
    int height = 0;
    std::string pix_fmt;
    std::vector<std::string> colour_args;
};
Recording MakeColourRecording(const std::filesystem::path& dir, const ColourClip& clip,
                              int frames);

// The MD5 of each frame of the stream as ffmpeg decodes it, converted to bgr24 (framemd5).
// filter: an ffmpeg video filter to apply first ("" for none).
std::vector<std::string> FfmpegFrameMd5(const std::filesystem::path& raw,
                                        const std::string& filter = "");
// The same hash over our bitmap's pixel rows (top row first, no padding).
std::string Md5OfBgr(const QImage& image);

std::filesystem::path ReaderProgram();
std::filesystem::path FakeReader();

// A pool on ports of its own (tests run in parallel processes, each with its own pool).
rec::ReaderPortPool& TestPorts();

// Runs a program with arguments (no shell) and gives its standard output.
std::string RunAndRead(const std::vector<std::string>& argv);

}  // namespace vdl::reader::testkit
