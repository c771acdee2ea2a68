// Counts the packets a camera's encoded-video hour files hold against the packets its server
// sent, for bench/hdcameras.py: the reference is ffmpeg's own "-c copy -f framemd5" list of the
// same stream from its start (every client of the bench's RTSP server gets the same packets
// from the first one). Each recorded packet is found in the reference in order (a recorded key
// frame may carry the parameter sets in front, so its last bytes are compared); reference
// packets passed over were lost.
//
//   fmpg_packets <record folder> <framemd5 file>
// prints: recorded <n> sent <m> lost <k> unmatched <u> span <s>
// where span is the seconds from the first record's time stamp to the last one's (the time of
// arrival): a station that keeps up records the camera's frame rate over it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

#include "recordings/tests/fmpgfolder.h"

namespace {

namespace fs = std::filesystem;

struct Reference {
    std::size_t size = 0;
    std::string md5;
};

std::vector<Reference> ReadReference(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Reference> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const QList<QByteArray> f = QByteArray::fromStdString(line).split(',');
        if (f.size() < 6) continue;
        out.push_back({f[4].trimmed().toULongLong(), f[5].trimmed().toStdString()});
    }
    return out;
}

struct Packets {
    std::vector<std::vector<std::uint8_t>> bytes;
    double first = 0;  // time stamps (days)
    double last = 0;
};

Packets ReadPackets(const fs::path& folder) {
    Packets out;
    for (auto& r : vdl::rec::ReadFmpgFolder(folder).records) {
        if (out.bytes.empty()) out.first = r.time;
        out.last = r.time;
        out.bytes.push_back(std::move(r.packet));
    }
    return out;
}

bool Matches(const std::vector<std::uint8_t>& packet, const Reference& ref) {
    if (packet.size() < ref.size) return false;
    const auto* tail = reinterpret_cast<const char*>(packet.data() + (packet.size() - ref.size));
    const QByteArray md5 = QCryptographicHash::hash(
        QByteArrayView(tail, static_cast<qsizetype>(ref.size)), QCryptographicHash::Md5);
    return md5.toHex().toStdString() == ref.md5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fmpg_packets <record folder> <framemd5 file>\n");
        return 2;
    }
    const auto reference = ReadReference(argv[2]);
    const auto packets = ReadPackets(argv[1]);
    std::size_t next = 0, lost = 0, unmatched = 0;
    for (const auto& packet : packets.bytes) {
        std::size_t k = next;
        while (k < reference.size() && !Matches(packet, reference[k])) ++k;
        if (k == reference.size()) {
            ++unmatched;
            continue;
        }
        lost += k - next;
        next = k + 1;
    }
    std::printf("recorded %zu sent %zu lost %zu unmatched %zu span %.1f\n", packets.bytes.size(),
                next, lost, unmatched, (packets.last - packets.first) * 86400.0);
    return 0;
}
