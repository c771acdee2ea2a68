#pragma once
// Real peers and read-back helpers for the stream-getter tests: a GStreamer RTSP server and
// ffmpeg's HTTP server as processes on 127.0.0.1, the records of the .fmpg hour files, and
// FFmpeg decoding them again.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

#include "engine/tests/ffmpegdecode.h"
#include "recordings/format/fmpgrecordparser.h"
#include "recordings/tests/fmpgfolder.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"

namespace vdl::engine::testkit {

using vdl::testing::FreeLocalPort;

inline std::string SourceDir() {
    return vdl::testing::SourceDir();
}

using vdl::testing::PeerProcess;

// The GStreamer RTSP server of peers/rtsp_server.py at rtsp://127.0.0.1:port/test, started
// with args after the port; null when it did not come up.
inline std::unique_ptr<PeerProcess> StartRtspServerWith(int port, std::vector<std::string> args) {
    args.insert(args.begin(),
                {SourceDir() + "/engine/tests/peers/rtsp_server.py", std::to_string(port)});
    auto p = std::make_unique<PeerProcess>("/usr/bin/python3", args,
                                           PeerProcess::Options{.output = PeerProcess::Output::kCapture});
    if (!p->WaitForOutput("ready", std::chrono::seconds(30))) return nullptr;
    return p;
}

// Its moving ball, with Basic authentication when a user is given.
inline std::unique_ptr<PeerProcess> StartRtspServer(int port, const std::string& user = {},
                                                    const std::string& password = {}) {
    if (user.empty()) return StartRtspServerWith(port, {});
    return StartRtspServerWith(port, {user, password});
}

// A recorded H.264 clip's packets as they are, the parameter sets in front of each key frame.
inline std::unique_ptr<PeerProcess> StartRtspClipServer(int port,
                                                        const std::filesystem::path& clip) {
    return StartRtspServerWith(port, {"--clip", clip.string()});
}

struct FfmpegPacket {
    std::size_t size = 0;
    std::string md5;
};

// The packets ffmpeg itself gets from url with "-c copy": their sizes and MD5 sums.
inline std::vector<FfmpegPacket> FfmpegPackets(const std::string& url, std::size_t count,
                                               const std::vector<std::string>& input_options) {
    std::vector<std::string> args{"-hide_banner", "-loglevel", "error"};
    args.insert(args.end(), input_options.begin(), input_options.end());
    args.insert(args.end(), {"-i", url, "-map", "0:v", "-frames:v", std::to_string(count), "-c",
                             "copy", "-f", "framemd5", "-"});
    PeerProcess ffmpeg("ffmpeg", args, {.output = PeerProcess::Output::kCapture});
    std::vector<FfmpegPacket> out;
    for (const QByteArray& line : QByteArray::fromStdString(ffmpeg.ReadAll()).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        const QList<QByteArray> f = line.split(',');
        if (f.size() < 6) continue;
        out.push_back({f[4].trimmed().toULongLong(), f[5].trimmed().toStdString()});
    }
    return out;
}

inline std::string Md5(const std::uint8_t* data, std::size_t n) {
    return QCryptographicHash::hash(
               QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n)),
               QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Each recorded packet is ffmpeg's packet of the same number, byte for byte, with the
// parameter sets in front of the key frames (this server sends them only in its session
// description). Gives the number of key frames.
inline int ExpectRecordsAreFfmpegPackets(const std::vector<vdl::rec::FmpgRecord>& records,
                                         const std::vector<FfmpegPacket>& ffmpeg) {
    EXPECT_EQ(ffmpeg.size(), records.size());
    int keys = 0;
    for (std::size_t i = 0; i < std::min(ffmpeg.size(), records.size()); ++i) {
        const auto& packet = records[i].packet;
        if (packet.size() < ffmpeg[i].size) {
            ADD_FAILURE() << "packet " << i << " is shorter than ffmpeg's";
            return keys;
        }
        const std::size_t inserted = packet.size() - ffmpeg[i].size;
        if (records[i].key) {
            ++keys;
            EXPECT_GT(inserted, 5u) << i;
            EXPECT_EQ(packet[4] & 0x1f, 7) << "a sequence parameter set comes first in " << i;
        } else {
            EXPECT_EQ(inserted, 0u) << i;
        }
        EXPECT_EQ(Md5(packet.data() + inserted, ffmpeg[i].size), ffmpeg[i].md5) << "packet " << i;
    }
    return keys;
}

using vdl::rec::FmpgFiles;
using vdl::rec::ReadFmpgFolder;

// The records from the first key frame on through FFmpeg's decoder, as the reader would.
inline DecodeCount DecodeRecords(const std::vector<vdl::rec::FmpgRecord>& records, AVCodecID id) {
    std::vector<std::span<const std::uint8_t>> packets;
    bool started = false;
    for (const auto& r : records) {
        started = started || r.key;
        if (started) packets.emplace_back(r.packet);
    }
    return DecodePackets(id, packets);
}

}  // namespace vdl::engine::testkit
