// Any bytes as a run of reader-link commands against the reader program's dispatcher, with the
// data's tail as the recording it opens: no command may throw, crash or write past the shared
// memory, and replies keep their documented lengths.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/tmread.h"
#include "recordings/format/link/readerlink.h"
#include "testing/fuzzcheck.h"

namespace {

using vdl::testing::Check;

// A writable array, because mkdtemp puts the real name over the X's in place.
char g_dir[64] = "/tmp/vdl-readercmd-fuzz-XXXXXX";

std::string Dir() {
    // A static, so the directory is made on the first call and shared by every later input of the
    // process. The exit handler removes both files first, since rmdir only takes an empty
    // directory.
    static const bool made = [] {
        const bool ok = mkdtemp(g_dir) != nullptr;
        std::atexit([] {
            std::remove((std::string(g_dir) + "/r.fmpg").c_str());
            std::remove((std::string(g_dir) + "/r.mjpg").c_str());
            rmdir(g_dir);
        });
        return ok;
    }();
    return made ? g_dir : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::rec;
    if (size < 2 || Dir().empty()) return 0;
    // Bytes 1 to split - 1 are commands and the rest is the recording: with size 20 and data[0] =
    // 40, split is 1 + 8 = 9, so eight commands and 11 bytes of file. Byte 1 also chooses the
    // file's extension.
    const std::size_t split = std::min<std::size_t>(size, 1 + data[0] % 32);
    const std::string file = Dir() + ((data[1] & 1) ? "/r.fmpg" : "/r.mjpg");
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data + split, 1, size - split, f);
        std::fclose(f);
    }
    // A small shared memory: frames beyond it must be scaled, never written past it.
    std::vector<std::uint8_t> view(64 * 1024 + 16, 0xA5);
    // The form is told of 64 KiB only; the 16 bytes of 0xA5 behind them show a write past the end.
    vdl::reader::Tmread form({view.data(), 64 * 1024});
    static constexpr std::int32_t kCodes[] = {cscmd_create,
                                              cscmd_setpercent,
                                              cscmd_getpercent,
                                              cscmd_getsize,
                                              cscmd_getpos,
                                              cscmd_nextjpeg,
                                              cscmd_seeknext,
                                              cscmd_seekprev,
                                              cscmd_seekbof,
                                              cscmd_seekeof,
                                              cscmd_nextbitmap,
                                              cscmd_terminate,
                                              0,
                                              2212};
    for (std::size_t i = 1; i < split; ++i) {
        const std::int32_t code = kCodes[data[i] % std::size(kCodes)];
        std::vector<std::uint8_t> payload;
        if (code == cscmd_create) {
            payload.assign(file.begin(), file.end());
        } else if (code == cscmd_setpercent && (data[i] & 0x40)) {
            // Reaches values outside 0 to 100 too: byte 71 picks this command (71 % 14 = 1) and
            // sends -29. Without the 0x40 bit the command goes out with an empty payload.
            PutInt32(payload, static_cast<std::int32_t>(data[i]) - 100);
        }
        const auto r = form.DispatchCommand(code, payload);
        if (code == cscmd_nextjpeg || code == cscmd_nextbitmap) {
            // A picture reply is empty or three 32-bit integers; the last, at byte 8, may not
            // exceed the view's size.
            Check(r.payload.empty() || r.payload.size() == 12);
            if (r.payload.size() == 12) Check(GetInt32(r.payload, 8) <= 64 * 1024);
        }
    }
    for (std::size_t i = 64 * 1024; i < view.size(); ++i) Check(view[i] == 0xA5);
    return 0;
}
