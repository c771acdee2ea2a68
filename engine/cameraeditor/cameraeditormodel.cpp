/*
 * Moves one camera's settings between the stored record and the values the editor window shows.
 * Open must come first: it copies the record into settings_, lists the model files, fills form_
 * and applies the selected model. After that, a model change updates settings_, form_ and
 * controls_ together, with settings_ deciding which controls are usable. Check collects the
 * reasons to refuse and also completes a few form values, so it belongs before Store, which writes
 * form_ back into settings_. Nothing here saves the record to disk.
 */
#include "engine/cameraeditor/cameraeditormodel.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/camera/camerafolders.h"
#include "engine/camera/connectiontypes.h"
#include "engine/cameraeditor/editornumbers.h"
#include "engine/models/modelcopy.h"
#include "engine/models/modelfile.h"
#include "platform/files.h"

namespace vdl::engine {

namespace {

// This byte sits just before SourceKind at 4625 and has no accessor, so Store clears it through
// the raw bytes.
constexpr std::size_t kConfirmedByte = 4624;

// Strips spaces and tabs only; a text made of nothing else becomes empty.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Takes 64 bits so that a caller can negate any 32-bit value before clamping without overflow.
int Clamp(std::int64_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

// Types that always deliver full motion, and those that talk on a port of their own.
bool AlwaysFullMotion(std::int32_t type) { return type == 2 || type == 3 || type == 4 || type == 8; }
bool HasOwnPort(std::int32_t type) { return AlwaysFullMotion(type) || type == 11; }
bool NeedsLogin(std::int32_t type) { return type == 2 || type == 3 || type == 4; }
constexpr std::int32_t kCaptureDeviceType = 9;

// The list entry of a stored channel among count channels (1 is the first), -1 for none.
int ChannelEntry(std::int32_t channel, std::int32_t count) {
    // Channel 3 of 4 gives entry 2; channel 5 of 4, or channel 0, gives -1.
    return channel >= 1 && channel <= count ? channel - 1 : -1;
}

// Stored 1..3 becomes entry 0..2. Any other value falls back to entry 1, the medium size or normal
// quality.
int ListEntry(std::int32_t stored) { return stored >= 1 && stored <= 3 ? stored - 1 : 1; }

// Errors from the lookup go into ec instead of being thrown, and the answer is then false.
bool FolderExists(const std::string& base, const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(WithTrailingSlash(base) + name), ec);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// A null table is replaced by an empty one, so UpdatePatrolControls can use models_ without a null
// test.
CameraEditorModel::CameraEditorModel(std::filesystem::path program_folder, std::string base_folder,
                                     std::shared_ptr<const ModelTable> models)
    : program_folder_(std::move(program_folder)),
      base_folder_(std::move(base_folder)),
      models_(models ? std::move(models) : std::make_shared<const ModelTable>()) {}

// The order matters. FillForm looks the model name up in the list, so the list is built first, and
// ComboBox1Change needs both the filled form and settings_. original_name_ is taken from the
// trimmed form text because Check compares it with a trimmed name. For a listed model, opening
// also copies the model file's values into settings_ again.
void CameraEditorModel::Open(const twebcamsettings& settings, bool is_new,
                             std::vector<std::string>* errors) {
    settings_ = settings;
    is_new_ = is_new;
    FillModelList(errors);
    form_ = CameraEditorForm{};
    controls_ = TypeControls{};
    FillForm();
    original_name_ = form_.Edit2;
    ComboBox1Change();
}

// Entry 0 is the user-defined model and has no file, so model_names_[i + 1] belongs to
// model_files_[i]. A file that cannot be read is skipped in both lists, which keeps them in step,
// and is reported if errors is not null.
void CameraEditorModel::FillModelList(std::vector<std::string>* errors) {
    model_names_.assign(1, kUserDefinedModel);
    model_files_.clear();
    for (const std::string& name : platform::ListFiles(program_folder_, kModelFileMask)) {
        ModelFileRead read = ReadModelFile(program_folder_ / name);
        if (!read.model) {
            if (errors) errors->push_back(kModelFileError + name);
            continue;
        }
        model_names_.push_back(read.model->TypeName());
        model_files_.push_back({name, *read.model});
    }
}

// Expects a freshly reset form_ and a built model list. Numbers are clamped to the spin ranges
// here, so a stored value outside them is replaced by the nearest limit at the next Store.
void CameraEditorModel::FillForm() {
    const twebcamsettings& s = settings_;
    CameraEditorForm& f = form_;
    f.Edit2 = Trim(s.Name());
    f.Edit4 = s.Description();
    f.Edit10 = s.Location();
    f.Edit11 = s.Address();
    f.ComboBox1 = 0;
    // The loop runs to the end, so the last of several equal names is selected. A name not in the
    // list leaves entry 0, user-defined.
    for (std::size_t i = 0; i < model_names_.size(); ++i)
        if (model_names_[i] == s.ModelName()) f.ComboBox1 = static_cast<int>(i);
    // Channels count from 1; a stored 0 or below (a damaged record) selects no entry.
    f.ComboBox3 = ChannelEntry(s.Channel(), std::numeric_limits<std::int32_t>::max());
    f.Iport = std::to_string(s.VideoPort());
    f.ctport = std::to_string(s.ControlPort());
    // For the always-full-motion types the connection type decides, whatever SourceKind says.
    f.RadioButton6 = AlwaysFullMotion(s.ConnectionType()) || s.SourceKind() == 2;
    f.Edit1 = RefreshText(s.Refresh());
    // -1 means that no entry is chosen because the camera's size, or quality below, cannot be
    // varied.
    f.sbox = s.VariableSize() ? ListEntry(s.Size()) : -1;
    f.qbox = s.VariableQuality() ? ListEntry(s.Quality()) : -1;
    f.flipbox = s.Turn();
    f.CheckBox2 = s.UseLogin();
    f.Edit7 = s.LoginUser();
    f.Edit5 = s.LoginPassword();

    f.record_mode = -1;
    // An unknown stored mode leaves -1, and Store then keeps the stored byte.
    for (std::size_t i = 0; i < kRecordModes.size(); ++i)
        if (kRecordModes[i] == s.RecordMode()) f.record_mode = static_cast<int>(i);
    f.Edit3 = s.DataFolder();
    f.maskcheck = s.UseMask();
    f.SpinEdit4 = Clamp(s.PostAlarmSeconds(), 0, kPostAlarmMax);
    f.SpinEdit7 = Clamp(s.PreAlarmSeconds(), 0, kPreAlarmMax);
    f.cb_GenMotionOnTripwire1 = s.TripwireAsMotion();
    f.cb_CountTripwireEvents1 = s.CountTripwire();
    // The sign carries the unit. A stored -30 selects days with SpinEdit5 = 30, while SpinEdit1
    // falls to its minimum of 50. Widening to 64 bits keeps -limit valid even for the smallest
    // 32-bit value.
    const std::int64_t limit = s.DiskLimit();
    if (!s.DiskLimitOn())
        f.disk_limit = DiskLimitChoice::kNone;
    else
        f.disk_limit = limit >= 1 ? DiskLimitChoice::kMegabytes : DiskLimitChoice::kDays;
    f.SpinEdit1 = Clamp(limit, kDiskMbMin, kDiskMbMax);
    f.SpinEdit5 = Clamp(-limit, kDiskDaysMin, kDiskDaysMax);
    f.SpinEdit3 = Clamp(s.FramePause(), 0, kFramePauseMax);

    f.CheckBox3 = s.FollowSchedule();
    f.ComboBox2 = s.ScheduleName();
    f.CheckBox4 = s.PatrolBySchedule();
    f.ComboBox5 = s.PatrolScheduleName();
    const std::int32_t interval = s.PatrolInterval();
    // Whole minutes are shown as minutes: 120 becomes 2 min, while 90 stays 90 s. A stored 0 also
    // takes this branch and is raised to 1 min, which Store writes back as 60.
    if (interval % 60 == 0) {
        f.ComboBox4 = PatrolUnit::kMinutes;
        f.pinterval = Clamp(interval / 60, kPatrolIntervalMin, kPatrolIntervalMax);
    } else {
        f.ComboBox4 = PatrolUnit::kSeconds;
        f.pinterval = Clamp(interval, kPatrolIntervalMin, kPatrolIntervalMax);
    }
    f.SpinEdit2 = Clamp(s.PatrolPresets(), kPatrolPresetsMin, kPatrolPresetsMax);
    f.disablereconpatrol = s.NoRecordWhilePatrolMoves();
    f.SpinEdit6 = Clamp(s.PatrolMoveDelay(), 0, kPatrolMoveDelayMax);
    f.popbox = s.PatrolPauseOnMotion() == 1;
    f.rpbox = s.RandomPatrol();

    f.usepadmd = s.PortMode() != 0;
    f.padport = Clamp(s.PortModePort(), 0, kMaxPort);
    f.mstart = s.PortMotionStartText();
    f.mstop = s.PortMotionStopText();
    f.monnomotion = s.MonitorWithoutMotion();
    f.psi = s.PortModeInterval();
    for (int n = 1; n <= twebcamsettings::kPresetCount; ++n)
        f.p[static_cast<std::size_t>(n - 1)] = s.Preset(n);
}

// Entry 0, or an entry outside the list, becomes the user-defined model. It copies nothing, so
// values from a previously chosen model stay in settings_ as the starting point.
void CameraEditorModel::ComboBox1Change() {
    const int entry = form_.ComboBox1;
    if (entry <= 0 || entry >= static_cast<int>(model_names_.size())) {
        form_.ComboBox1 = 0;
        controls_.define_enabled = true;
        UpdateTypeControls();
        UpdatePatrolControls();
        return;
    }
    const std::string& chosen = model_names_[static_cast<std::size_t>(entry)];
    // Files are matched by type name, not by position. If several share the name, each is copied
    // in turn and the last one has the final say.
    for (const ModelListEntry& file : model_files_)
        if (file.model.TypeName() == chosen) CopyModelIntoCamera(file.model, settings_);
    controls_.define_enabled = false;
    UpdateTypeControls();
    UpdatePatrolControls();
    // Runs after the copy because it reads the connection type from settings_.
    ApplyPortDefaults();
}

// Proposes ports only where the video port is empty or "0"; a port already entered is left alone,
// and so is the control port beside it.
void CameraEditorModel::ApplyPortDefaults() {
    if (Trim(form_.Iport) == "0") form_.Iport.clear();
    if (!form_.Iport.empty()) return;
    const std::int32_t type = settings_.ConnectionType();
    if (const auto ports = ProposedPorts(type)) {
        form_.Iport = std::to_string(ports->video_port);
        // A proposed control port of 0 means there is nothing to suggest, so the text in ctport is
        // kept.
        if (ports->control_port != 0) form_.ctport = std::to_string(ports->control_port);
    }
    UpdateTypeControls();
    // Must follow UpdateTypeControls, which switches RadioButton6 off when the stream path is
    // empty.
    if (type == kCaptureDeviceType) form_.RadioButton6 = true;
}

// Derives the controls from settings_ and also corrects form_ where a choice is no longer
// possible. It can be run repeatedly: the channel list is rebuilt each time, and a size or quality
// already chosen is kept.
void CameraEditorModel::UpdateTypeControls() {
    const twebcamsettings& s = settings_;
    CameraEditorForm& f = form_;
    TypeControls& c = controls_;
    c.quality_enabled = s.VariableQuality();
    if (c.quality_enabled && f.qbox < 0) f.qbox = 1;
    c.size_enabled = s.VariableSize();
    if (c.size_enabled && f.sbox < 0) f.sbox = 1;

    c.channels.clear();
    c.channel_enabled = s.UseChannelTemplate();
    if (c.channel_enabled) {
        // A damaged or hostile count never builds more entries than a device can have.
        const int count = Clamp(s.ChannelCount(), 0, kMaxChannels);
        for (int i = 1; i <= count; ++i) c.channels.push_back(std::to_string(i));
        // Selects the stored channel again, replacing the entry in the form. With a count of 100
        // the list stops at 64, so a stored channel 70 selects nothing.
        f.ComboBox3 = ChannelEntry(s.Channel(), count);
    }

    const std::int32_t type = s.ConnectionType();
    const bool has_snapshot = !s.SnapshotPath().empty();
    // Types with their own port can deliver full motion without a stream path, so only the
    // snapshot path is tested here.
    if (HasOwnPort(type)) {
        c.port_visible = true;
        c.motion_enabled = true;
        c.snapshot_enabled = has_snapshot;
        if (!has_snapshot) f.RadioButton6 = true;
    } else {
        c.port_visible = false;
        c.snapshot_enabled = has_snapshot;
        c.motion_enabled = !s.StreamPath().empty();
        // The order settles the case where both paths are empty: the second test wins and snapshot
        // stays selected although both choices are disabled.
        if (!c.snapshot_enabled) f.RadioButton6 = true;
        if (!c.motion_enabled) f.RadioButton6 = false;
    }
    const bool capture = type == kCaptureDeviceType;
    c.capture_buttons_visible = capture;
    c.address_enabled = !capture;
    c.port_enabled = !capture;
    // Comes last so that it overrides the snapshot path test above for capture devices.
    if (capture) c.snapshot_enabled = false;
}

// Asks the shared model table, not the files listed by FillModelList. A model missing from the
// table, like the user-defined entry, gets no patrol controls.
void CameraEditorModel::UpdatePatrolControls() {
    controls_.patrol = false;
    const int entry = form_.ComboBox1;
    if (entry <= 0 || entry >= static_cast<int>(model_names_.size())) return;
    const tcameradefinition* model = models_->Find(model_names_[static_cast<std::size_t>(entry)]);
    controls_.patrol = model && model->PresetCount() > 0;
}

// Gathers all refusals instead of stopping at the first; an empty result means the form is
// acceptable. It changes form_ as well, even when it refuses.
std::vector<EditorRefusal> CameraEditorModel::Check() {
    std::vector<EditorRefusal> refusals;
    const std::string name = Trim(form_.Edit2);
    if (!IsSafeCameraName(name)) {
        // The name becomes a folder under the base folder; one that would lead elsewhere is
        // refused before any folder test looks at that path.
        refusals.push_back({CameraNameMessage(name), "Edit2"});
    } else if (is_new_) {
        if (FolderExists(base_folder_, name))
            refusals.push_back(
                {"Et voi luoda kameraa: " + Quoted(name) + " - on jo olemassa.", "Edit2"});
    } else if (name != original_name_) {
        // An unchanged name skips this test, since the camera's own folder would otherwise count
        // as a clash.
        if (FolderExists(base_folder_, name))
            refusals.push_back({"Et voi muuttaa nimeä seuraavaksi: " + Quoted(name) +
                                    " - on jo olemassa.",
                                "Edit2"});
    }
    // These types cannot work without a login, so the box is ticked for the user. Only the user
    // name is required; an empty password passes.
    if (NeedsLogin(settings_.ConnectionType())) {
        form_.CheckBox2 = true;
        if (form_.Edit7.empty()) refusals.push_back({kNeedLogin, "Edit7"});
    }
    if (form_.Edit11.empty())
        refusals.push_back({std::string("Kirjoita kameran osoite, esimerkiksi 192.168.0.200, tai ") +
                                kExampleHost,
                            "Edit11"});
    // Store writes entry + 1, so an unset list would be stored as 0. Entry 1 makes it 2, medium or
    // normal.
    if (form_.sbox < 0) form_.sbox = 1;
    if (form_.qbox < 0) form_.qbox = 1;
    return refusals;
}

// Writes the whole form and does not stop at a bad number: that field keeps its stored value and
// adds a message. Record fields without a form control are left as Open or the model copy set
// them.
std::vector<std::string> CameraEditorModel::Store() {
    std::vector<std::string> messages;
    twebcamsettings& s = settings_;
    const CameraEditorForm& f = form_;
    s.SetName(Trim(f.Edit2));
    s.SetDescription(f.Edit4);
    s.SetLocation(f.Edit10);
    s.SetAddress(f.Edit11);
    if (f.ComboBox1 >= 0 && f.ComboBox1 < static_cast<int>(model_names_.size()))
        s.SetModelName(model_names_[static_cast<std::size_t>(f.ComboBox1)]);
    // Entry 2 is stored as channel 3; with no entry selected the stored channel stays.
    if (s.UseChannelTemplate() && f.ComboBox3 >= 0) s.SetChannel(f.ComboBox3 + 1);

    // A port the record cannot hold keeps the old one; it is never cut to its low 16 bits.
    const PortParse video = ParsePortText(f.Iport);
    // Only a kPort result changes the record. Any result other than kPort and kOutOfRange keeps
    // the old port without a message, and the control port below follows the same rule.
    if (video.kind == PortText::kPort) s.SetVideoPort(video.port);
    if (video.kind == PortText::kOutOfRange) messages.push_back(NotANumberMessage(f.Iport));
    const PortParse control = ParsePortText(f.ctport);
    if (control.kind == PortText::kPort) s.SetControlPort(static_cast<std::uint16_t>(control.port));
    if (control.kind == PortText::kOutOfRange) messages.push_back(NotANumberMessage(f.ctport));

    s.SetSourceKind(f.RadioButton6 ? 2 : 1);
    // The refresh message is inserted at the front, so it comes before the port messages gathered
    // above.
    if (const auto refresh = RefreshFromText(f.Edit1))
        s.SetRefresh(*refresh);
    else
        messages.insert(messages.begin(), NotANumberMessage(f.Edit1));
    s.SetSize(f.sbox + 1);
    s.SetQuality(f.qbox + 1);
    s.SetTurn(f.flipbox);
    s.SetUseLogin(f.CheckBox2);
    s.SetLoginUser(f.Edit7);
    s.SetLoginPassword(f.Edit5);

    if (f.record_mode >= 0 && f.record_mode < static_cast<int>(kRecordModes.size()))
        s.SetRecordMode(kRecordModes[static_cast<std::size_t>(f.record_mode)]);
    s.SetDataFolder(f.Edit3);
    s.SetUseMask(f.maskcheck);
    s.SetPostAlarmSeconds(Clamp(f.SpinEdit4, 0, kPostAlarmMax));
    // The clamp runs before the cast, and 9000 fits in 16 bits, so nothing is cut off.
    s.SetPreAlarmSeconds(static_cast<std::uint16_t>(Clamp(f.SpinEdit7, 0, kPreAlarmMax)));
    s.SetTripwireAsMotion(f.cb_GenMotionOnTripwire1);
    s.SetCountTripwire(f.cb_CountTripwireEvents1);
    // Switching the limit off leaves the stored number in place, so FillForm can show it again
    // later. Days are stored negated: 30 becomes -30.
    switch (f.disk_limit) {
        case DiskLimitChoice::kNone:
            s.SetDiskLimitOn(false);
            break;
        case DiskLimitChoice::kMegabytes:
            s.SetDiskLimitOn(true);
            s.SetDiskLimit(Clamp(f.SpinEdit1, kDiskMbMin, kDiskMbMax));
            break;
        case DiskLimitChoice::kDays:
            s.SetDiskLimitOn(true);
            s.SetDiskLimit(-Clamp(f.SpinEdit5, kDiskDaysMin, kDiskDaysMax));
            break;
    }
    s.SetFramePause(Clamp(f.SpinEdit3, 0, kFramePauseMax));

    s.SetFollowSchedule(f.CheckBox3);
    s.SetScheduleName(f.ComboBox2);
    s.SetPatrolBySchedule(f.CheckBox4);
    s.SetPatrolScheduleName(f.ComboBox5);
    // The record holds seconds, so 2 min is stored as 120. The unit itself is not stored: 120
    // entered as seconds reopens as 2 min. The largest value, 36000 min, is 2,160,000 s and fits
    // in 32 bits.
    const int interval = Clamp(f.pinterval, kPatrolIntervalMin, kPatrolIntervalMax);
    s.SetPatrolInterval(f.ComboBox4 == PatrolUnit::kMinutes ? interval * 60 : interval);
    s.SetPatrolPresets(Clamp(f.SpinEdit2, kPatrolPresetsMin, kPatrolPresetsMax));
    s.SetNoRecordWhilePatrolMoves(f.disablereconpatrol);
    s.SetPatrolMoveDelay(Clamp(f.SpinEdit6, 0, kPatrolMoveDelayMax));
    s.SetPatrolPauseOnMotion(f.popbox ? 1 : 0);
    s.SetRandomPatrol(f.rpbox);

    s.SetPortMode(f.usepadmd ? 1 : 0);
    s.SetPortModePort(Clamp(f.padport, 0, kMaxPort));
    s.SetPortMotionStartText(f.mstart);
    s.SetPortMotionStopText(f.mstop);
    s.SetMonitorWithoutMotion(f.monnomotion);
    s.SetPortModeInterval(static_cast<std::uint16_t>(Clamp(f.psi, 0, kMaxPort)));
    for (int n = 1; n <= twebcamsettings::kPresetCount; ++n)
        s.SetPreset(n, f.p[static_cast<std::size_t>(n - 1)]);
    s.bytes[kConfirmedByte] = 0;
    return messages;
}

}  // namespace vdl::engine
