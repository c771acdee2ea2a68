/*
 * Reads JPEG pictures through the Zor library in one of two modes, chosen by the wanted pace. A
 * short pace keeps one session open and fetches picture after picture; a long one logs on, takes a
 * single picture and logs off in each round. Both go through OpenSession, StartStream and
 * FetchPicture in that order, and pass the frame on in the host's FrameStream. Library errors
 * become exceptions that end the attempt, while errors in analysing a frame are swallowed.
 */
#include "engine/maker/zordriver.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/http/pushframecutter.h"
#include "engine/maker/zorloader.h"
#include "engine/maker/zorsession.h"
#include "engine/settings/tmaincontext.h"
#include "platform/error.h"

namespace vdl::engine::maker {

namespace {

using namespace std::chrono_literals;

// With 25 ms before each try, a picture gets about 175 ms of waiting in all before it counts as
// failed.
constexpr int kSnapshotTries = 7;
constexpr int kStreamModeLimitMs = 1000;

void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string HostPart(const std::string& address) {
    // "cam:8080" gives "cam"; without a colon, find returns npos and the whole address is kept.
    return address.substr(0, address.find(':'));
}

const ZorLibrary& Library(MakerHost& host) {
    std::string error;
    const ZorLibrary* library = LoadZorLibrary(&error);
    if (library == nullptr) {
        // The host logs only the first such failure, but the exception is thrown each time, as
        // there is nothing to run without the library.
        host.LogMakerError("Zor-kirjastoa ei voitu ladata: " + error);
        throw vdl::platform::VdlError("Zor-kirjastoa ei voitu ladata: " + error);
    }
    return *library;
}

// A logged-on session: closed exactly once, at the latest when it goes out of scope.
class OpenSession {
  public:
    OpenSession(MakerHost& host, const ZorLibrary& library) : host_(host), library_(library) {
        const auto& s = host.Settings();
        const std::string address = HostPart(s.Address());
        const std::string user = s.LoginUser();
        const std::string password = s.LoginPassword();
        std::uintptr_t session = 0;
        const std::uint8_t result =
            library.CamLogon(address.c_str(), static_cast<std::uint16_t>(s.VideoPort() & 0xffff),
                             user.c_str(), password.c_str(),
                             host.Camera().Host().Context().MainWindowHandle.load(),
                             ZOR_LOGON_FLAGS, &session);
        // The result is checked before the slot is opened. When the logon fails the constructor
        // throws, the destructor does not run, and the slot is left untouched.
        CheckZorResult(result);
        Slot().Open(library, session);
        handle_ = session;
    }
    ~OpenSession() { Close(); }
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;

    std::uintptr_t Handle() const { return handle_; }
    void Close() {
        if (closed_) return;
        // Set before the slot is closed, so the destructor does nothing after an explicit Close,
        // even one that failed. Exceptions are swallowed because this also runs from the
        // destructor.
        closed_ = true;
        try {
            Slot().Close([this] { host_.PumpOnce(0ms); });
        } catch (...) {
        }
    }

  private:
    ZorSession& Slot() { return host_.Camera().ZorSessionSlot(); }
    MakerHost& host_;
    [[maybe_unused]] const ZorLibrary& library_;
    std::uintptr_t handle_ = 0;
    bool closed_ = false;
};

// Steps between the logon and the first picture. False when the thread was told to stop.
bool StartStream(MakerHost& host, const ZorLibrary& library, const OpenSession& session,
                 bool check_set) {
    if (host.Terminated()) return false;
    host.Wait(100ms);
    std::array<std::uint8_t, ZOR_STREAM_DEF_SIZE> def{};
    // The library's present definition is read first and only the size byte is changed, so the
    // other settings go back as they came.
    CheckZorResult(library.CamGetStreamDef(session.Handle(), def.data()));
    if (const int code = ZorSizeCode(host.Settings().Size()); code >= 0) {
        def[ZOR_STREAM_DEF_SIZE_CODE_OFFSET] = static_cast<std::uint8_t>(code);
    }
    if (host.Terminated()) return false;
    host.Wait(100ms);
    const std::uint8_t set = library.CamSetStreamDef(session.Handle(), def.data());
    // Stream mode goes on with the library's own size when it refuses ours.
    if (check_set) CheckZorResult(set);
    if (host.Terminated()) return false;
    // Read again after the set, because the start block must carry the first number of the
    // definition in force, which may not be ours if the library refused it.
    CheckZorResult(library.CamGetStreamDef(session.Handle(), def.data()));
    const ZorStartBlock start = MakeZorStartBlock(GetLe32(def.data()));
    host.Wait(100ms);
    CheckZorResult(library.CamStart(session.Handle(), start.data()));
    if (host.Terminated()) return false;
    host.Wait(500ms);
    return !host.Terminated();
}

// Gives the picture back to the library whatever happens to the frame.
class PictureGuard {
  public:
    PictureGuard(const ZorLibrary& library, ZorSnapshotDescriptor& d) : library_(library), d_(d) {}
    // Runs on every way out of the frame functions, also when FetchPicture throws, so the guard
    // must be made before the picture is fetched. Setting the pointer to null prevents a second
    // free.
    ~PictureGuard() {
        if (d_.picture != nullptr) library_.CamFreeBuffer(d_.picture);
        d_.picture = nullptr;
    }
    PictureGuard(const PictureGuard&) = delete;
    PictureGuard& operator=(const PictureGuard&) = delete;

  private:
    const ZorLibrary& library_;
    ZorSnapshotDescriptor& d_;
};

// Steps 1 to 4 of a picture: asks until it is ready (at most seven times), then puts it in
// FrameStream. False when the library handed out no usable picture.
bool FetchPicture(MakerHost& host, const ZorLibrary& library, std::uintptr_t session,
                  ZorSnapshotDescriptor& d) {
    host.MarkAlive();
    d = {};
    // The descriptor holds the address of its own member, so it must stay in place and not be
    // copied while the library uses it.
    d.picture_field = &d.picture;
    d.reserved = 0;
    d.one = 1;
    std::uint8_t result = ZOR_NOT_READY;
    for (int i = 0; i < kSnapshotTries; ++i) {
        host.Wait(25ms);
        host.PumpOnce(0ms);
        // Cleared before each try, so that a pointer or count from the try before cannot pass for
        // a new picture.
        d.picture = nullptr;
        d.count = 0;
        result = library.CamSnapshot(session, &d);
        if (result != ZOR_NOT_READY) break;
        // A not-ready answer that still handed out a buffer gives it back before asking again.
        if (d.picture != nullptr) library.CamFreeBuffer(d.picture);
        d.picture = nullptr;
    }
    // If the last try was still not ready, that code is checked here like any other result.
    CheckZorResult(result);
    auto& frame = host.FrameStream();
    // Emptied before the checks, so a refused picture does not leave the previous frame behind.
    frame.clear();
    // No bytes, or more than any frame may have, is no picture.
    if (d.picture == nullptr || d.count == 0 || d.count > http::kMaxFrameBytes) return false;
    // The bytes are copied, so the frame does not depend on the library's buffer, which the guard
    // gives back. Only a picture that got this far clears the lost-connection state.
    frame.assign(d.picture, d.picture + d.count);
    host.SetConnectionLost(false);
    return true;
}

void ZorStreamFrame(MakerHost& host, const ZorLibrary& library, std::uintptr_t session) {
    ZorSnapshotDescriptor d{};
    PictureGuard guard(library, d);
    if (!FetchPicture(host, library, session, d)) return;
    // Pacing sits between fetching and analysing. The thread may be told to stop during it, and
    // the frame is then dropped.
    host.PaceFrame();
    if (host.Terminated()) {
        host.FrameStream().clear();
        return;
    }
    // A picture that cannot be analysed costs only itself; errors from FetchPicture are outside
    // this try and end the stream.
    try {
        host.AnalyseJpegFrame();
    } catch (...) {
    }
    host.FrameStream().clear();
}

// Unlike the stream mode there is no PaceFrame here, since RunZorSnapshots does the waiting
// between pictures itself.
void ZorSnapshotFrame(MakerHost& host, const ZorLibrary& library, std::uintptr_t session) {
    ZorSnapshotDescriptor d{};
    PictureGuard guard(library, d);
    if (!FetchPicture(host, library, session, d)) return;
    if (!host.Terminated()) {
        try {
            host.AnalyseJpegFrame();
        } catch (...) {
        }
    }
    host.FrameStream().clear();
}

}  // namespace

void CheckZorResult(std::uint8_t code) {
    if (code != 0) throw vdl::platform::VdlError("Zor virhe" + std::to_string(code));
}

// Bytes other than the two numbers stay zero. With first = 640, bytes 20 to 23 are 128, 2, 0, 0.
ZorStartBlock MakeZorStartBlock(std::uint32_t first) {
    ZorStartBlock b{};
    PutLe32(b.data() + 16, 2);
    PutLe32(b.data() + 20, first);
    return b;
}

int ZorSizeCode(std::int32_t size) {
    // Sizes 1, 2 and 3 become codes 0, 1 and 2. Anything else gives -1, which makes StartStream
    // keep the library's own size.
    return size >= 1 && size <= 3 ? size - 1 : -1;
}

int ZorPacingMs(MakerHost& host) {
    const auto& context = host.Camera().Host().Context();
    // The larger of the two wins: a delay of 200 against pauses of 500 + 100 gives 600 ms.
    return std::max(context.PacingDelay.load(),
                    host.Settings().FramePause() + context.GlobalFramePause.load());
}

void RunZorStream(MakerHost& host) {
    twebcam& camera = host.Camera();
    if (!camera.Running || host.Terminated()) return;
    const ZorLibrary& library = Library(host);
    // A pace of exactly 1000 ms still streams, 1001 ms takes snapshots. The choice is made once
    // per call, so a changed pace does not switch a running stream to snapshots.
    if (ZorPacingMs(host) > kStreamModeLimitMs) {
        RunZorSnapshots(host, library);
        return;
    }
    OpenSession session(host, library);
    if (!StartStream(host, library, session, false)) return;
    while (camera.Running) {
        host.MarkAlive();
        host.Wait(50ms);
        try {
            ZorStreamFrame(host, library, session.Handle());
        } catch (...) {
            // An error while the camera is being stopped is not reported as a lost connection. The
            // exception goes on to the caller either way, and the session closes as it leaves
            // scope.
            if (camera.Running) host.SetConnectionLost(true);
            throw;
        }
        if (host.Terminated() || host.GiveUp()) break;
    }
}

void RunZorSnapshots(MakerHost& host, const ZorLibrary& library) {
    twebcam& camera = host.Camera();
    while (!host.Terminated() && !host.GiveUp() && camera.Running) {
        host.MarkAlive();
        // Each round logs on afresh, so nothing is kept open between pictures. StartStream's own
        // waits already take about 800 ms of the round.
        OpenSession session(host, library);
        if (!StartStream(host, library, session, true)) return;
        try {
            ZorSnapshotFrame(host, library, session.Handle());
            // Closed before the pause, or the session would stay open through the whole wait.
            session.Close();
            // The pace is read again each round: 5000 ms gives a wait of 4000 ms. If it has
            // dropped below 1000 ms the result is negative and the next round starts at once.
            const int w = ZorPacingMs(host) - kStreamModeLimitMs;
            if (w >= 0 && !host.Terminated()) host.WaitPumping(std::chrono::milliseconds(w));
        } catch (...) {
            if (camera.Running) host.SetConnectionLost(true);
            throw;
        }
    }
}

}  // namespace vdl::engine::maker
