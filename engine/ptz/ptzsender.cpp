/*
 * Turns keys, presets, extra functions, clicks and wheel turns into a PtzJob and runs one at a
 * time on a PtzCommandThread. Each sender checks the camera, builds the job and a Pending that
 * describes it, and hands both to Launch. Launch sets the busy flag and starts the wait-cursor
 * timer; Finished undoes both and picks the message to show, if any. SetWaitCursor, ShowMessage,
 * OpenUrl and MakerMove are optional hooks, tested before use.
 */
#include "engine/ptz/ptzsender.h"

#include "engine/camera/cameraaddresses.h"
#include "engine/helpers/commandtemplate.h"

namespace vdl::engine {

using vdl::platform::HttpError;

namespace {

constexpr int kMakerConnectionType = 3;
// Cameras whose click family says they have no click-to-centre.
constexpr std::uint8_t kNoClickFamily = 99;

int TemplateChannel(const twebcamsettings& s) { return s.UseChannelTemplate() ? s.Channel() : 0; }

}  // namespace

PtzSender::PtzSender(tmaincontext& context, PtzCameraSource& cameras, vdl::platform::Clock& clock)
    : context_(context), cameras_(cameras), clock_(clock) {
    // The wait cursor appears only when a command outlasts this interval, since Finished stops the
    // timer.
    wait_cursor_timer_.setSingleShot(true);
    wait_cursor_timer_.setInterval(kWaitCursorMs);
    QObject::connect(&wait_cursor_timer_, &QTimer::timeout, [this] {
        cursor_on_ = true;
        if (SetWaitCursor) SetWaitCursor(true);
    });
}

PtzSender::~PtzSender() {
    // Set before the thread is joined, so a Finished arriving during destruction returns at once
    // and calls no hooks.
    closing_ = true;
    thread_.reset();
}

// Gives a camera whose settings are present, so the callers can dereference settings without a
// test.
std::optional<PtzCamera> PtzSender::CurrentCamera() {
    const int n = context_.CurrentCamera.load();
    if (n < 1) return std::nullopt;
    auto camera = cameras_.Camera(n);
    if (!camera || !camera->settings) return std::nullopt;
    return camera;
}

// The parts common to every command; the caller adds the steps and either an abort time or a
// limit.
PtzJob PtzSender::BaseJob(const PtzCamera& camera, int number) const {
    const twebcamsettings& s = *camera.settings;
    PtzJob job;
    if (s.UseLogin()) {
        job.user = s.LoginUser();
        job.password = s.LoginPassword();
    }
    job.cookie = camera.session_cookie;
    job.proxy = cameras_.Proxy();
    if (MakerMove) {
        // Copied into the job together with the camera number, so the step does not reach back
        // into the sender and a later change of current camera does not redirect it.
        auto move = MakerMove;
        job.maker_move = [move, number](const std::string& key) { return move(number, key); };
    }
    return job;
}

bool PtzSender::SendPtzKey(const std::string& key) { return SendKey(key, false); }

bool PtzSender::SendKey(const std::string& key, bool wheel) {
    // An empty key (a direction the model does not have) would ask for the camera's root page.
    if (Busy() || key.empty()) return false;
    const auto camera = CurrentCamera();
    if (!camera) return false;
    const twebcamsettings& s = *camera->settings;
    const std::string text = ExpandCommandTemplate(key, TemplateChannel(s), 0, "");
    PtzJob job = BaseJob(*camera, context_.CurrentCamera.load());
    // shown gets one entry per step, in the same order; FailureText looks it up by step index.
    Pending pending{Kind::kPtzKey, {}, 0, wheel};
    // Split before the tokens are filled in: an "@" in a user name or password is no
    // separator, and the message shows the key without them.
    const CameraAddresses addresses(s, clock_);
    for (const std::string& half : SplitPtzKey(text)) {
        const std::string filled = addresses.SubstituteUrlTokens(half);
        PtzStep step;
        // A POST half goes by HTTP even on a connection of type 3; other halves there go to the
        // maker library.
        if (!IsPostKey(half) && s.ConnectionType() == kMakerConnectionType) {
            step.maker = true;
            step.maker_key = filled;
        } else {
            step.request = BuildPtzRequest(s.Address(), filled);
        }
        job.steps.push_back(std::move(step));
        pending.shown.emplace_back(ShownKeyText(half), IsPostKey(half));
    }
    job.abort_ms = kHttpAbortMs;
    return Launch(std::move(job), std::move(pending));
}

bool PtzSender::SendCommandKey(const std::string& templ, int preset) {
    if (Busy() || templ.empty()) return false;
    const auto camera = CurrentCamera();
    if (!camera) return false;
    const twebcamsettings& s = *camera->settings;
    // The channel takes the first place in the template when it is in use and not 0, otherwise the
    // preset number fills both.
    const int first = s.UseChannelTemplate() && s.Channel() != 0 ? s.Channel() : preset;
    const std::string text = ExpandCommandTemplate(
        templ, first, preset, CameraAddresses(s, clock_).PresetCode(preset));
    PtzJob job = BaseJob(*camera, context_.CurrentCamera.load());
    PtzStep step;
    if (!IsPostKey(text) && s.ConnectionType() == kMakerConnectionType) {
        step.maker = true;
        step.maker_key = text;
    } else {
        step.request = BuildPtzRequest(s.Address(), text);
    }
    job.steps.push_back(std::move(step));
    // A fixed limit in place of the abort timer: when it runs out a message can follow, whereas an
    // aborted direction key stays silent.
    job.limit = kCommandLimit;
    Pending pending{Kind::kCommandKey, {{ShownKeyText(text), IsPostKey(text)}}, 0, false};
    return Launch(std::move(job), std::move(pending));
}

bool PtzSender::SendExtraKey(int n) {
    if (Busy()) return false;
    const auto camera = CurrentCamera();
    if (!camera) return false;
    const twebcamsettings& s = *camera->settings;
    const std::string url = CameraAddresses(s, clock_).ExtraFunctionUrl(n);
    if (url.empty()) return false;  // not enabled
    const textrafunctionrec entry = s.ExtraFunction(n);
    // Opening a browser starts no thread and leaves the busy flag alone; it counts as handled even
    // when OpenUrl is not set.
    if (entry.OpenInBrowser()) {
        if (OpenUrl) OpenUrl(url);
        return true;
    }
    const int channel = TemplateChannel(s);
    const std::string expanded = ExpandCommandTemplate(url, channel, 0, "");
    // The entry as stored decides between POST and GET and supplies the text for messages, while a
    // GET is sent to the address from ExtraFunctionUrl.
    const std::string stored = ExpandCommandTemplate(entry.Url(), channel, 0, "");
    PtzJob job = BaseJob(*camera, context_.CurrentCamera.load());
    PtzStep step;
    if (IsPostKey(stored)) {
        step.request = BuildPtzRequest(s.Address(), stored);
    } else {
        step.request.url = expanded;
        // That address is complete, so whether the login goes with it is worked out from the
        // stored text: a path on the camera gets it, an "http:" address does not.
        step.request.relative = BuildPtzRequest(s.Address(), stored).relative;
    }
    job.steps.push_back(std::move(step));
    job.limit = kCommandLimit;
    Pending pending{Kind::kExtraKey, {{ShownKeyText(stored), IsPostKey(stored)}}, n, false};
    return Launch(std::move(job), std::move(pending));
}

bool PtzSender::ClickToCentre(int x, int y, int w, int h) {
    if (Busy()) return false;
    const auto camera = CurrentCamera();
    // Family 99 would also end in an empty path; this leaves before any work.
    if (!camera || camera->maker_family == kNoClickFamily) return false;
    const twebcamsettings& s = *camera->settings;
    std::string model = s.ModelName();
    for (char& c : model) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const std::string path = ClickToCentrePath(camera->maker_family, x, y, w, h, s.Turn(), model);
    if (path.empty()) return false;
    PtzJob job = BaseJob(*camera, context_.CurrentCamera.load());
    // A click is sent without the session cookie that BaseJob filled in.
    job.cookie.clear();
    PtzStep step;
    step.request = BuildPtzRequest(s.Address(), path);
    job.steps.push_back(std::move(step));
    job.abort_ms = kHttpAbortMs;
    return Launch(std::move(job), Pending{Kind::kClick, {{path, false}}, 0, false});
}

bool PtzSender::WheelZoom(int delta) {
    const auto camera = CurrentCamera();
    if (!camera) return false;
    const auto models = cameras_.Models();
    const tcameradefinition* model = models ? FindCameraModel(*models, *camera->settings) : nullptr;
    if (model == nullptr) return false;
    // Counted from the end of the last wheel command, not its start, so a slow camera still gets
    // the full pause. Before the first one the time is unset and nothing is held back.
    if (context_.LastWheelCommandEnd &&
        clock_.Monotonic() - *context_.LastWheelCommandEnd < kWheelGuard)
        return false;
    // A model without a zoom-in key gets no wheel zoom in either direction.
    if (model->PtzZoomIn().empty()) return false;
    // A negative delta zooms out; 0 counts as zooming in.
    return SendKey(delta < 0 ? model->PtzZoomOut() : model->PtzZoomIn(), true);
}

bool PtzSender::Launch(PtzJob job, Pending pending) {
    thread_.reset();  // the previous command's thread has ended: join it
    // Flag, pending_ and OnTerminate are set before Resume, because the thread may end at once and
    // Finished reads them.
    context_.CameraCommandBusy = 1;
    pending_ = std::move(pending);
    wait_cursor_timer_.start();
    thread_ = std::make_unique<PtzCommandThread>(std::move(job));
    thread_->OnTerminate = [this] { Finished(); };
    try {
        thread_->Resume();
    } catch (...) {
        // Dropped before Finished is called, so that it resets flag and cursor without looking for
        // results.
        thread_.reset();
        Finished();
        return false;
    }
    return true;
}

void PtzSender::Finished() {
    if (closing_) return;
    wait_cursor_timer_.stop();
    // cursor_on_ is true only if the timer fired, so a quick command does not switch off a cursor
    // it never switched on.
    if (cursor_on_) {
        cursor_on_ = false;
        if (SetWaitCursor) SetWaitCursor(false);
    }
    context_.CameraCommandBusy = 0;
    if (pending_.wheel) context_.LastWheelCommandEnd = clock_.Monotonic();
    std::optional<std::string> message;
    if (thread_) {
        const auto& results = thread_->Results();
        // Takes the first failure that has a text. One for which FailureText gives nothing is
        // passed over, so the second half of a key can still report.
        for (std::size_t i = 0; i < results.size() && !message; ++i)
            if (results[i]) message = FailureText(pending_, i, *results[i]);
    }
    ++completed_;
    if (message && ShowMessage) {
        // Shown once the hand-off has returned, so the message box holds no thread.
        auto show = ShowMessage;
        // The hook and text are copied into the call, and the timer as its context cancels it if
        // the sender is destroyed first.
        QTimer::singleShot(0, &wait_cursor_timer_, [show, text = *message] { show(text); });
    }
}

std::optional<std::string> PtzSender::FailureText(const Pending& p, std::size_t step,
                                                  const PtzFailure& f) const {
    // The camera's own error answer is never shown.
    if (f.kind == HttpError::Kind::kStatus) return std::nullopt;
    // at() throws if a step has no shown text, so each sender must add one entry per step.
    const auto& [shown, post] = p.shown.at(step);
    const std::string key_message =
        std::string(kPtzKeyError) + shown + std::string(kPtzKeyErrorEnd);
    switch (p.kind) {
        case Kind::kClick:
            return std::nullopt;
        case Kind::kPtzKey:
            // The abort timer's interruption is no failure worth a message.
            if (f.kind == HttpError::Kind::kInterrupted) return std::nullopt;
            // A POST key is reported without the failure's own text; other keys have it added.
            return post ? key_message : key_message + " " + f.message;
        case Kind::kCommandKey:
            return key_message;
        case Kind::kExtraKey:
            if (post) return key_message;
            // Names the function by number instead of showing its address.
            return std::string(kExtraKeyError) + std::to_string(p.extra_number) +
                   std::string(kPtzKeyErrorEnd);
    }
    return std::nullopt;
}

}  // namespace vdl::engine
