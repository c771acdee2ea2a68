/*
 * Makes recordings for the tests by running the ffmpeg program and passing the packets of its raw
 * stream through the station's writer, noting each record's offset, stamp and key flag on the way.
 * The raw stream and the recording hold the same packets, so a test can compare what is read from
 * one with what ffmpeg decodes from the other. Both sides are reduced to MD5 strings over packed
 * BGR rows. The encoder has to finish before its stream is demuxed, and a failing step throws
 * instead of giving a partial recording.
 */
#include "reader/tests/readerfixtures.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

#include "platform/datetime.h"
#include "recordings/format/tmjpgwriter_ffmpeg.h"
#include "testing/fakeclock.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"

namespace vdl::reader::testkit {

namespace fs = std::filesystem;

// The packets of r.raw through the station's own .fmpg writer, one second apart.
void RecordPackets(const fs::path& dir, Recording& r);

std::string RunAndRead(const std::vector<std::string>& argv) {
    vdl::testing::PeerProcess p(argv.at(0), {argv.begin() + 1, argv.end()},
                                {.output = vdl::testing::PeerOutput::kCapture});
    const std::string& out = p.ReadAll(std::chrono::seconds(120));
    // No further wait is given here: a program still running once ReadAll returns counts as
    // failed, just like one with a non-zero exit code. An empty argv throws earlier, from at(0).
    if (!p.WaitFinished(std::chrono::seconds(0)) || p.ExitCode() != 0) {
        std::string line;
        for (const auto& a : argv) line += a + " ";
        throw std::runtime_error("failed: " + line);
    }
    return out;
}

Recording MakeRecording(const fs::path& dir, const std::string& encoder, int frames, int width,
                        int height) {
    Recording r;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> cmd = {"ffmpeg",    "-y",
                                    "-v",        "error",
                                    "-f",        "lavfi",
                                    "-i",        "testsrc=size=" + size + ":rate=25",
                                    "-frames:v", std::to_string(frames),
                                    "-pix_fmt",  "yuv420p"};
    if (encoder == "mpeg4") {
        r.raw = dir / "stream.m4v";
        cmd.insert(cmd.end(), {"-c:v", "mpeg4", "-g", "10", "-bf", "0", "-f", "m4v"});
    } else {
        r.raw = dir / (encoder + ".h264");
        // Equal keyint and min-keyint with scene cuts off put key frames at exactly 0, 10, 20 and
        // so on. Only "h264b" gets B-frames, so only there does the file order of packets differ
        // from display order.
        cmd.insert(cmd.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-x264-params",
                               "keyint=10:min-keyint=10:scenecut=0", "-bf",
                               encoder == "h264b" ? "2" : "0", "-f", "h264"});
    }
    cmd.push_back(r.raw.string());
    RunAndRead(cmd);
    RecordPackets(dir, r);
    return r;
}

Recording MakeColourRecording(const fs::path& dir, const ColourClip& clip, int frames) {
    Recording r;
    r.raw = dir / "colours.h264";
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    std::vector<std::string> cmd = {"ffmpeg",    "-y",
                                    "-v",        "error",
                                    "-f",        "lavfi",
                                    "-i",        "smptehdbars=size=" + size + ":rate=25",
                                    "-frames:v", std::to_string(frames),
                                    "-pix_fmt",  clip.pix_fmt};
    // These follow the input and precede the output path, so ffmpeg applies them to the encoded
    // stream and not to the generated source.
    cmd.insert(cmd.end(), clip.colour_args.begin(), clip.colour_args.end());
    cmd.insert(cmd.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-f", "h264",
                           r.raw.string()});
    RunAndRead(cmd);
    RecordPackets(dir, r);
    return r;
}

void RecordPackets(const fs::path& dir, Recording& r) {
    vdl::testing::FakeClock clock;
    // The clock is set once and never advanced; the stamps below come from the packet count
    // instead.
    clock.SetWall(platform::FromLocal({2012, 3, 5, 9, 0, 0, 0}));
    const fs::path folder = dir / "rec";
    fs::create_directories(folder);
    rec::tmjpgwriter_ffmpeg writer(
        clock, [&] { return folder.string() + "/"; }, [] { return QImage(); });

    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, r.raw.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("cannot demux " + r.raw.string());
    }
    AVPacket* pkt = av_packet_alloc();
    int i = 0;
    while (av_read_frame(in, pkt) >= 0) {
        const bool key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        // Packet 75 gets 09:01:15. The minute stays in range for up to 3600 packets.
        const double stamp = platform::EncodeDateTime({2012, 3, 5, 9, i / 60, i % 60, 0});
        const fs::path file = writer.HourFileName();
        std::error_code ec;
        // The file's size before a record is written is that record's offset. It has to be taken
        // ahead of the marker, and the first record has no file yet, hence 0.
        r.offsets.push_back(fs::exists(file, ec) ? static_cast<std::int64_t>(fs::file_size(file))
                                                 : 0);
        // Marker, packet, stamp, boundary is the order in which a record is laid out in the file,
        // so these calls cannot be rearranged.
        key ? writer.WriteKeyMarker() : writer.WriteOrdinaryMarker();
        writer.WriteText(
            std::span<const std::uint8_t>(pkt->data, static_cast<std::size_t>(pkt->size)));
        writer.WriteTimestamp(stamp);
        writer.WriteBoundary();
        r.stamps.push_back(stamp);
        r.keys.push_back(key);
        // The packet struct is reused for each read, so its data reference is dropped first;
        // otherwise every packet's buffer would leak.
        av_packet_unref(pkt);
        ++i;
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    r.fmpg = writer.HourFileName();
    writer.Close();
    // Measured after Close, so that everything the writer still held is counted.
    r.size = static_cast<std::int64_t>(fs::file_size(r.fmpg));
}

std::vector<std::string> FfmpegFrameMd5(const fs::path& raw, const std::string& filter) {
    std::vector<std::string> cmd = {"ffmpeg", "-v", "error", "-i", raw.string()};
    if (!filter.empty()) cmd.insert(cmd.end(), {"-vf", filter});
    cmd.insert(cmd.end(), {"-f", "framemd5", "-pix_fmt", "bgr24", "-"});
    const std::string out = RunAndRead(cmd);
    std::vector<std::string> md5s;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The hash is the last comma-separated field, padded with spaces. A 160x120 frame gives a
        // line such as "0, 0, 0, 1, 57600, hash", where 57600 is 160 * 120 * 3.
        const auto comma = line.rfind(',');
        std::string h = line.substr(comma + 1);
        h.erase(0, h.find_first_not_of(' '));
        md5s.push_back(h);
    }
    return md5s;
}

std::string Md5OfBgr(const QImage& image) {
    AVMD5* md5 = av_md5_alloc();
    av_md5_init(md5);
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    // Hashed row by row because QImage pads each row to a multiple of 4 bytes: a width of 13 has
    // 39 pixel bytes in a 40-byte row, and the padding must stay out of the hash.
    for (int y = 0; y < bgr.height(); ++y) {
        av_md5_update(md5, bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3);
    }
    std::uint8_t sum[16];
    av_md5_final(md5, sum);
    av_free(md5);
    char hex[33];
    // Size 3 leaves room for two digits and the terminator. Each pass overwrites the terminator
    // before it, and the last one lands in hex[32].
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", sum[i]);
    return hex;
}

fs::path ReaderProgram() {
    return VDLMREAD_PATH;
}

fs::path FakeReader() {
    return fs::path(vdl::testing::SourceDir()) / "reader/tests/fakereader.py";
}

rec::ReaderPortPool& TestPorts() {
    // Below the ephemeral range (32768 on), where other tests' client sockets would take ports
    // of the pool and make it look short.
    static rec::ReaderPortPool pool(20000 + static_cast<std::int32_t>(getpid() % 127) * 100,
                                    rec::LoopbackPortFree);
    // One pool per process, built at the first call; a port that one test keeps stays taken for
    // the next. Process id 4321 gives 4321 % 127 = 3, so base 20300; the highest base is 32600.
    return pool;
}

}  // namespace vdl::reader::testkit
