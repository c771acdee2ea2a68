#pragma once
// The main window's pan-tilt-zoom senders: SendPtzKey (a key of the camera's model),
// SendCommandKey (a preset template with its number), SendExtraKey (one of the camera's extra
// functions), click-to-centre and the mouse-wheel zoom, all on the current camera.
//
// They are called on the main thread and return at once: the request runs on a short-lived
// PtzCommandThread (one at a time, owned and joined here), and its end comes back through the
// hand-off, which clears the busy flag (tmaincontext::CameraCommandBusy), restores the cursor,
// records the end of a wheel command and shows a failure. While the busy flag is set every new
// command is ignored. The hourglass appears when a command takes longer than 100 ms
// (waitcursortimer).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

#include "engine/ptz/ptzcamerasource.h"
#include "engine/ptz/ptzcommandthread.h"
#include "engine/settings/tmaincontext.h"
#include "platform/clock.h"

namespace vdl::engine {

inline constexpr std::string_view kPtzKeyError =
    "Kommunikaatiovirhe kameran kanssa prosessoitaessa tätä komentoavainta :";
inline constexpr std::string_view kPtzKeyErrorEnd = "). Tarkista kamera ja asetukset";
inline constexpr std::string_view kExtraKeyError = "Kommunikaatiovirhe prosessoitaessa tätä Extra avainta (";

class PtzSender {
  public:
    static constexpr unsigned kHttpAbortMs = 2000;
    // SendCommandKey and SendExtraKey have no abort timer; a camera that hangs is given up
    // after this.
    static constexpr std::chrono::milliseconds kCommandLimit{15000};
    static constexpr std::chrono::milliseconds kWheelGuard{300};
    static constexpr int kWaitCursorMs = 100;

    PtzSender(tmaincontext& context, PtzCameraSource& cameras,
              vdl::platform::Clock& clock = vdl::platform::SystemClock());
    // Interrupts and joins a command still running.
    ~PtzSender();
    PtzSender(const PtzSender&) = delete;
    PtzSender& operator=(const PtzSender&) = delete;

    // What the window gives: the message box, the hourglass (true on, false back to normal),
    // the system's handler for addresses, and the maker library's move for connection type 3
    // (camera number, key; empty: a type-3 key sends nothing and says nothing).
    std::function<void(const std::string& text)> ShowMessage;
    std::function<void(bool on)> SetWaitCursor;
    std::function<void(const std::string& url)> OpenUrl;
    std::function<bool(int camera, const std::string& key)> MakerMove;

    // Each returns true when a command was started (false: busy, no camera, nothing to send).
    bool SendPtzKey(const std::string& key);
    bool SendCommandKey(const std::string& templ, int preset);
    bool SendExtraKey(int n);
    // A left press at (x, y) on the live picture control of w x h.
    bool ClickToCentre(int x, int y, int w, int h);
    // A wheel turn over the live picture: zoom out toward the user (negative delta), in
    // otherwise; at most one command per 300 ms after the last one ended.
    bool WheelZoom(int delta);

    bool Busy() const { return context_.CameraCommandBusy != 0; }
    // Times a command ended and found no failure worth showing, for tests and benchmarks.
    int CompletedCount() const { return completed_; }

  private:
    enum class Kind { kPtzKey, kCommandKey, kExtraKey, kClick };
    struct Pending {
        Kind kind;
        // What a failure of each step shows (the key before its tokens were filled in) and
        // whether the step is a POST.
        std::vector<std::pair<std::string, bool>> shown;
        int extra_number = 0;
        bool wheel = false;
    };

    bool SendKey(const std::string& key, bool wheel);
    std::optional<PtzCamera> CurrentCamera();
    PtzJob BaseJob(const PtzCamera& camera, int number) const;
    bool Launch(PtzJob job, Pending pending);
    void Finished();
    std::optional<std::string> FailureText(const Pending& p, std::size_t step,
                                           const PtzFailure& f) const;

    tmaincontext& context_;
    PtzCameraSource& cameras_;
    vdl::platform::Clock& clock_;
    QTimer wait_cursor_timer_;
    bool cursor_on_ = false;
    bool closing_ = false;
    int completed_ = 0;
    Pending pending_{};
    std::unique_ptr<PtzCommandThread> thread_;
};

}  // namespace vdl::engine
