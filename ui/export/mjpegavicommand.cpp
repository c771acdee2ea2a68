/*
 * Joins the selected MJPEG recordings into one AVI file. The command checks that no export is
 * running, asks for the operator password, collects the files and sets up a MjpegAviSource, which
 * then hands ExportAVI one frame at a time. After each frame the progress window is updated and
 * pending events are served, so running_ and cancelled_ can be read or set by calls made in the
 * middle of the export.
 */
#include "ui/export/mjpegavicommand.h"

#include "engine/helpers/captions.h"
#include "platform/error.h"
#include "recordings/export/exportavi.h"
#include "recordings/export/mjpegavisource.h"
#include "ui/export/aviexportdialogs.h"

namespace vdl::ui {

MjpegAviCommand::MjpegAviCommand(vdl::engine::tmaincontext& context, PasswordGates& gates,
                                 Prompter& prompter, StationView& view, ExportProgress& progress)
    : context_(context), gates_(gates), prompter_(prompter), view_(view), progress_(progress) {}

void MjpegAviCommand::CreateAVIfromselectedMJPEGfiles1Click() {
    if (running_) throw vdl::platform::VdlError(kAviExportRunning);
    gates_.CheckOperatorPassword();
    const auto files = browser_ ? browser_->GetSelectedFiles(vdl::rec::kKindMaskMjpg)
                                : std::vector<std::string>{};
    if (files.empty()) {
        prompter_.ShowMessage(kNoMjpegSelected, MessageKind::Warning);
        return;
    }

    // The current camera decides the turn and names the caption, as on the live view.
    std::shared_ptr<const vdl::engine::twebcamsettings> camera;
    if (manager_) {
        if (const auto* cam = manager_->CameraByIndex(context_.CurrentCamera.load()))
            camera = cam->Settings();
    }
    vdl::rec::MjpegAviSource::Options options;
    options.flip = camera && camera->Turn();
    const auto captions = context_.CaptionSettings.Get();
    if (captions && captions->CaptionOn()) {
        const std::string name = camera ? camera->Name() : "";
        const std::string address = camera ? camera->Address() : "";
        // The name and address are captured by value, so they stay the same for the whole export
        // even if the current camera changes meanwhile.
        options.caption = [captions, name, address](QImage& bitmap, double time) {
            vdl::engine::drawcaption(
                bitmap, vdl::engine::expandcaption(captions->Template(), name, address, time),
                *captions);
        };
    }
    // Two things can end the export early: Cancel() on this command and "Peru" in the progress
    // window.
    options.cancelled = [this] { return cancelled_ || progress_.Cancelled(); };
    options.label = [this](const std::string& text) { progress_.SetLabel(text); };
    vdl::rec::MjpegAviSource source(files, options);

    // Its instance is declared inside the try below, so the progress window is hidden and the
    // hourglass removed before the catch shows an error.
    struct Restore {
        MjpegAviCommand& c;
        ~Restore() {
            c.progress_.Hide();
            c.view_.SetHourglass(false);
        }
    };
    // Its instance lives outside the try, so running_ stays true until the catch block has
    // finished, and a second start is refused until then.
    struct Run {
        MjpegAviCommand& c;
        explicit Run(MjpegAviCommand& command) : c(command) {
            c.running_ = true;
            c.cancelled_ = false;
        }
        ~Run() { c.running_ = false; }
    } run{*this};
    try {
        QImage bitmap(source.FrameSize(), QImage::Format_BGR888);
        bitmap.fill(Qt::black);
        view_.SetHourglass(true);
        Restore restore{*this};
        progress_.Prepare(kAviFromMjpegCaption);
        const int rate = TakeAviFrameRate(context_.Extra1);
        vdl::rec::ExportAVI(
            PrompterAviDialogs(prompter_), -1,
            [&source](int n, QImage& b, bool& end) { source.NextFrame(n, b, end); },
            [this, &source](int, const std::string&, bool&) {
                progress_.ShowIfHidden();
                progress_.SetBar(source.Percent());
                view_.PumpMessages();
            },
            rate, bitmap);
    } catch (const std::exception& e) {
        prompter_.ShowMessage(std::string(kAviCreateError) + "\n" + e.what(), MessageKind::Error);
    }
}

}  // namespace vdl::ui
