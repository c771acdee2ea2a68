/*
 * Drives the camera editor's model without a window. A test opens a settings record, alters fields
 * of Form, calls Check for refusals, then Store, and compares Result with what went in. Model
 * files are read at opening, so they must be written before that. Many cases confirm a form
 * without touching it, since a value that is shown differently from how it is stored must still
 * come back unharmed. The number texts and the FTP form are tested on their own, without the
 * fixture.
 */
#include "engine/cameraeditor/cameraeditormodel.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/camerafolders.h"
#include "engine/cameraeditor/editornumbers.h"
#include "engine/cameraeditor/percamftpform.h"
#include "engine/models/cameramodels.h"
#include "engine/models/modelfile.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::engine;

// A program folder with model files, a base folder for camera folders, and the editor.
class CameraEditor : public ::testing::Test {
  protected:
    fs::path Program() const { return dir_.path() / "program"; }
    fs::path Base() const { return dir_.path() / "cams"; }

    void SetUp() override {
        fs::create_directories(Program());
        fs::create_directories(Base());
    }

    void AddModel(const tcameradefinition& model, const std::string& file) {
        WriteModelFile(Program() / file, model);
    }

    // Loads the program folder again at each call, so files written with AddModel just before are
    // seen. errors may be left null when a test does not look at load messages.
    CameraEditorModel Open(const twebcamsettings& s, bool is_new,
                           std::vector<std::string>* errors = nullptr) {
        models_.Load(Program());
        CameraEditorModel editor(Program(), Base().string(), models_.Snapshot());
        editor.Open(s, is_new, errors);
        return editor;
    }

    // A record that passes Check as it stands, so a test that alters one field sees the effect of
    // that field alone.
    static twebcamsettings Camera(const std::string& name = "Piha") {
        twebcamsettings s = twebcamsettings::DefaultSettings(name);
        s.SetAddress("127.0.0.1");
        return s;
    }

    vdl::testing::TempDir dir_;
    CameraModels models_;
};

TEST(EditorNumbers, RefreshShownAndTyped) {
    // Positive values are whole seconds and negative ones milliseconds, so -500 shows as "0,5".
    // The text for -1000 keeps its decimal, "1,0", because "1" would be read back as one whole
    // second and stored as 1. The least int32 has no positive counterpart in 32 bits, so its sign
    // must be dropped in a wider type.
    struct Shown { std::int32_t stored; const char* text; };
    for (const Shown& c : {Shown{-500, "0,5"}, Shown{5, "5"}, Shown{0, "0"}, Shown{-1500, "1,5"},
                           Shown{-1000, "1,0"}, Shown{-193000, "193,0"}, Shown{-1, "0,001"},
                           Shown{std::numeric_limits<std::int32_t>::min(), "2147483,648"}})
        EXPECT_EQ(RefreshText(c.stored), c.text) << c.stored;

    // The comma decides the form: "2" is stored as 2, but "2,0" and "193," become milliseconds,
    // -2000 and -193000. "2147483,648" just fits as the least int32 and one thousandth more is
    // refused. The very long numbers go past 64 bits, either as typed or once multiplied by 1000,
    // and must be refused instead of wrapping into a valid value.
    struct Typed { std::string text; std::optional<std::int32_t> stored; };
    for (const Typed& c : {Typed{"0,5", -500}, Typed{"2", 2}, Typed{" 7 ", 7}, Typed{"1,0005", -1000},
                           Typed{"2147483,647", -2147483647}, Typed{"abc", std::nullopt},
                           Typed{"99999999,5", std::nullopt}, Typed{"2147483,649", std::nullopt},
                           Typed{"2147483,648", std::numeric_limits<std::int32_t>::min()},
                           Typed{"193,", -193000}, Typed{"2,0", -2000},
                           Typed{"inf", std::nullopt}, Typed{"-0,5", std::nullopt},
                           Typed{"0.5", std::nullopt}, Typed{"", std::nullopt},
                           Typed{"1,2,3", std::nullopt}, Typed{std::string(400, '9'), std::nullopt},
                           Typed{"2000000000990000000090000", std::nullopt},
                           Typed{"9223372036854775,807", std::nullopt},
                           Typed{"9223372036854776", std::nullopt}})
        EXPECT_EQ(RefreshFromText(c.text), c.stored) << c.text;
}

// Confirming the editor without touching "Aikaväli" leaves every stored refresh as it was,
// also whole seconds kept as milliseconds and the extremes of a damaged record.
TEST_F(CameraEditor, UntouchedRefreshIsStoredAsItWas) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t stored : {-2000, -193000, -1, 0, 1, 5, kMax, kMin}) {
        // The texts are tried alone first, so a failure here points at the conversion and not at
        // the form around it.
        EXPECT_EQ(RefreshFromText(RefreshText(stored)), stored) << stored;
        twebcamsettings s = Camera();
        s.SetRefresh(stored);
        CameraEditorModel editor = Open(s, false);
        ASSERT_TRUE(editor.Check().empty()) << stored;
        EXPECT_TRUE(editor.Store().empty()) << stored << " shown as " << editor.Form().Edit1;
        EXPECT_EQ(editor.Result().Refresh(), stored);
    }
}

TEST_F(CameraEditor, RefreshThatIsNoNumberKeepsTheValueAndNamesTheText) {
    for (const char* text : {"kissa", "99999999,5", "inf", "-0,5"}) {
        twebcamsettings s = Camera();
        s.SetRefresh(-500);
        CameraEditorModel editor = Open(s, false);
        EXPECT_EQ(editor.Form().Edit1, "0,5");
        editor.Form().Edit1 = text;
        editor.Form().SpinEdit3 = 250;  // the other fields are stored all the same
        // A text that is no number does not count as a refusal: Check passes, and Store reports it
        // while keeping the old value.
        ASSERT_TRUE(editor.Check().empty());
        const auto messages = editor.Store();
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0], std::string(text) + " ei ole numero");
        EXPECT_EQ(editor.Result().Refresh(), -500);
        EXPECT_EQ(editor.Result().FramePause(), 250);
    }
}

TEST_F(CameraEditor, PatrolIntervalUnits) {
    // 120 is shown as 2 minutes, while 90 is no whole number of minutes and stays in seconds. 0 is
    // raised to 1 minute, so confirming stores 60. 99999 is cut to 36000 but keeps seconds as its
    // unit, although 36000 would make 600 whole minutes: the unit follows the stored value, not
    // the limited one.
    struct Case { std::int32_t stored; int shown; PatrolUnit unit; std::int32_t confirmed; };
    for (const Case& c : {Case{120, 2, PatrolUnit::kMinutes, 120}, Case{90, 90, PatrolUnit::kSeconds, 90},
                          Case{0, 1, PatrolUnit::kMinutes, 60},
                          Case{99999, 36000, PatrolUnit::kSeconds, 36000}}) {
        twebcamsettings s = Camera();
        s.SetPatrolInterval(c.stored);
        CameraEditorModel editor = Open(s, false);
        EXPECT_EQ(editor.Form().pinterval, c.shown) << c.stored;
        EXPECT_EQ(editor.Form().ComboBox4, c.unit) << c.stored;
        editor.Check();
        editor.Store();
        EXPECT_EQ(editor.Result().PatrolInterval(), c.confirmed) << c.stored;
    }
}

TEST(PerCamFtp, IntervalUnitsAndChecks) {
    // The largest unit that divides the value evenly is shown: 7200 as 2 hours, 120 as 2 minutes,
    // 90 as seconds. A stored 0 is shown as 30 seconds and becomes 30 once confirmed.
    struct Case { std::int32_t stored; int shown; FtpUnit unit; std::int32_t confirmed; };
    for (const Case& c : {Case{0, 30, FtpUnit::kSeconds, 30}, Case{7200, 2, FtpUnit::kHours, 7200},
                          Case{120, 2, FtpUnit::kMinutes, 120}, Case{90, 90, FtpUnit::kSeconds, 90}}) {
        twebcamsettings s;
        s.SetFtpInterval(c.stored);
        PerCamFtpForm form = FillPerCamFtpForm(s);
        EXPECT_EQ(form.interval, c.shown) << c.stored;
        EXPECT_EQ(form.ComboBox1, c.unit) << c.stored;
        StorePerCamFtpForm(form, s);
        EXPECT_EQ(s.FtpInterval(), c.confirmed) << c.stored;
    }

    // The check returns one refusal at a time, so each step below first mends the field that was
    // named and then provokes the next refusal. A remote file name is demanded only after sendftp
    // and its radio button are set, an alarm file name after sendalarm and its own.
    PerCamFtpForm form;
    form.sendftp = true;
    form.RadioButton1 = true;
    ASSERT_TRUE(CheckPerCamFtpForm(form));
    EXPECT_EQ(CheckPerCamFtpForm(form)->field, "remfilename");
    form.remfilename = "kuva.jpg";
    form.sendalarm = true;
    form.RadioButton3 = true;
    EXPECT_EQ(CheckPerCamFtpForm(form)->field, "alarmfilename");
    form.RadioButton3 = false;  // the camera + time name needs no text
    form.interval = 0;
    EXPECT_EQ(CheckPerCamFtpForm(form)->message, kMinimumFtpInterval);
    form.interval = 5;
    EXPECT_FALSE(CheckPerCamFtpForm(form));

    twebcamsettings s;
    form.CheckBox1 = false;
    form.SpinEdit1 = 7;
    StorePerCamFtpForm(form, s);
    EXPECT_EQ(s.FtpPreset(), 0);  // an unchecked preset is none
    EXPECT_EQ(s.FtpFileName(), "kuva.jpg");
}

TEST_F(CameraEditor, DiskLimitChoices) {
    // One stored number holds two kinds of limit: positive is megabytes, negative is days. A limit
    // that is on but 0 is shown as 1 day and confirmed as -1, and -5000 is cut to 700 days. The
    // field not in use shows its default, 50 MB or 1 day. With the limit off, the stored 123 is
    // still shown and kept.
    struct Case { bool on; std::int32_t stored; DiskLimitChoice shown; int mb; int days; std::int32_t confirmed; };
    for (const Case& c : {Case{true, 0, DiskLimitChoice::kDays, 50, 1, -1},
                          Case{true, 200, DiskLimitChoice::kMegabytes, 200, 1, 200},
                          Case{true, -30, DiskLimitChoice::kDays, 50, 30, -30},
                          Case{true, -5000, DiskLimitChoice::kDays, 50, 700, -700},
                          Case{false, 123, DiskLimitChoice::kNone, 123, 1, 123}}) {
        twebcamsettings s = Camera();
        s.SetDiskLimitOn(c.on);
        s.SetDiskLimit(c.stored);
        CameraEditorModel editor = Open(s, false);
        EXPECT_EQ(editor.Form().disk_limit, c.shown) << c.stored;
        EXPECT_EQ(editor.Form().SpinEdit1, c.mb) << c.stored;
        EXPECT_EQ(editor.Form().SpinEdit5, c.days) << c.stored;
        editor.Check();
        editor.Store();
        EXPECT_EQ(editor.Result().DiskLimitOn(), c.on);
        EXPECT_EQ(editor.Result().DiskLimit(), c.confirmed) << c.stored;
    }
}

textrafunctionrec Function(const std::string& name, const std::string& url) {
    textrafunctionrec e;
    e.SetEnabled(true);
    e.SetName(name);
    e.SetUrl(url);
    return e;
}

TEST_F(CameraEditor, ModelChoiceKeepsTheCamerasOwnExtraFunctions) {
    tcameradefinition model;
    model.SetTypeName("Axis 2100");
    model.SetSnapshotPath("/axis-cgi/jpg/image.cgi");
    // All 16 slots are filled in the model, so any slot that does not take the model's function
    // stands out.
    for (int n = 1; n <= 16; ++n) model.SetExtraFunction(n, Function("malli" + std::to_string(n), "/m" + std::to_string(n)));
    AddModel(model, "Axis2100.CDF");

    twebcamsettings s = Camera();
    s.SetModelName("Axis 2100");
    // Only slot 3 is the camera's own. Opening merges slot by slot: this one is kept and the slots
    // checked below come from the model.
    s.SetExtraFunction(3, Function("oma", "/oma"));
    CameraEditorModel editor = Open(s, false);
    // Index 0 is the user-defined entry, so the single model file stands at 1.
    EXPECT_EQ(editor.Form().ComboBox1, 1);
    EXPECT_FALSE(editor.Controls().define_enabled);
    EXPECT_EQ(editor.Settings().ExtraFunction(3).Url(), "/oma");
    for (int n : {1, 2, 4, 16}) EXPECT_EQ(editor.Settings().ExtraFunction(n).Url(), "/m" + std::to_string(n));
    EXPECT_EQ(editor.Settings().SnapshotPath(), "/axis-cgi/jpg/image.cgi");
}

TEST_F(CameraEditor, ModelListAndUnreadableFiles) {
    // Written out of alphabetical order, so that the expected list shows the sorting.
    for (const char* name : {"beta", "Alfa", "gamma"}) {
        tcameradefinition m;
        m.SetTypeName(name);
        AddModel(m, std::string(name) + ".CDF");
    }
    // A file too short to be a model is reported by its name and left out of the list; the others
    // still load. The temporary stream is closed at the end of the statement, before the folder is
    // read.
    std::ofstream(Program() / "short.cdf") << "too short";
    std::vector<std::string> errors;
    CameraEditorModel editor = Open(Camera(), true, &errors);
    EXPECT_EQ(editor.ModelNames(),
              (std::vector<std::string>{kUserDefinedModel, "Alfa", "beta", "gamma"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"error with short.cdf"}));
    EXPECT_TRUE(editor.Controls().define_enabled);
    EXPECT_EQ(editor.Caption(), kNewCameraCaption);
}

// Sets a stream path but no snapshot path, which is what makes the editor choose full motion and
// disable the snapshot in the port test.
tcameradefinition TypedModel(const std::string& name, int type) {
    tcameradefinition m;
    m.SetTypeName(name);
    m.SetConnectionType(static_cast<std::uint16_t>(type));
    m.SetStreamPath("/video.mjpg");
    return m;
}

TEST_F(CameraEditor, PortDefaultsAndTypeControls) {
    // Types 11, 2, 3 and 8 propose a video port and show the field; only 11 proposes a control
    // port as well. Types 9 and 0 show no port and leave its text empty. Type 9 alone shows the
    // capture buttons and, in exchange, disables the address.
    struct Case { int type; const char* iport; const char* ctport; bool port_visible; bool capture; };
    const Case cases[] = {{11, "6002", "6001", true, false}, {2, "8080", "0", true, false},
                          {3, "1600", "0", true, false},     {8, "4321", "0", true, false},
                          {9, "", "0", false, true},          {0, "", "0", false, false}};
    for (const Case& c : cases) AddModel(TypedModel("T" + std::to_string(c.type), c.type), "T" + std::to_string(c.type) + ".CDF");
    for (const Case& c : cases) {
        twebcamsettings s = Camera();
        s.SetModelName("T" + std::to_string(c.type));
        // Port 0 stands for none set, which is the condition for the type's own port to be
        // proposed.
        s.SetVideoPort(0);
        CameraEditorModel editor = Open(s, true);
        const auto& f = editor.Form();
        EXPECT_EQ(f.Iport, c.iport) << c.type;
        EXPECT_EQ(f.ctport, c.ctport) << c.type;
        EXPECT_EQ(editor.Controls().port_visible, c.port_visible) << c.type;
        EXPECT_EQ(editor.Controls().capture_buttons_visible, c.capture) << c.type;
        EXPECT_EQ(editor.Controls().address_enabled, !c.capture) << c.type;
        // No snapshot path: every type here records full motion.
        EXPECT_TRUE(f.RadioButton6) << c.type;
        EXPECT_FALSE(editor.Controls().snapshot_enabled) << c.type;
    }
    // A port the operator set is never replaced by the proposal.
    twebcamsettings s = Camera();
    s.SetModelName("T11");
    s.SetVideoPort(7000);
    EXPECT_EQ(Open(s, false).Form().Iport, "7000");
}

TEST_F(CameraEditor, PortsOutsideTheRangeKeepTheirValue) {
    // A whole number outside the port range keeps the stored port and is named in a message. The
    // control port has 16 bits, where 65536 would wrap to 0, so the range must be tested before
    // the value is narrowed. When both ports are wrong, the video port's message comes first.
    struct Case { const char* iport; const char* ctport; std::int32_t video; std::uint16_t control; std::vector<std::string> messages; };
    const Case cases[] = {
        {"554", "6001", 554, 6001, {}},
        {"70000", "65536", 80, 81, {"70000 ei ole numero", "65536 ei ole numero"}},
        {"-1", "65535", 80, 65535, {"-1 ei ole numero"}},
        {"kissa", "", 80, 81, {}},  // no integer: silently unchanged
    };
    for (const Case& c : cases) {
        twebcamsettings s = Camera();
        s.SetVideoPort(80);
        s.SetControlPort(81);
        CameraEditorModel editor = Open(s, false);
        editor.Form().Iport = c.iport;
        editor.Form().ctport = c.ctport;
        editor.Check();
        EXPECT_EQ(editor.Store(), c.messages) << c.iport;
        EXPECT_EQ(editor.Result().VideoPort(), c.video) << c.iport;
        EXPECT_EQ(editor.Result().ControlPort(), c.control) << c.ctport;
    }
}

TEST_F(CameraEditor, ChannelListHoldsAtMostSixtyFourEntries) {
    // Channels count from 1 and list entries from 0, so channel 3 selects entry 2. A count of
    // 100000 is cut to 64 and a negative one gives an empty list. Channel 9 of 4 has no entry, so
    // the selection is -1.
    struct Case { std::int32_t count; std::int32_t channel; std::size_t entries; int selected; };
    for (const Case& c : {Case{4, 3, 4, 2}, Case{100000, 64, 64, 63}, Case{-3, 1, 0, -1}, Case{4, 9, 4, -1}}) {
        twebcamsettings s = Camera();
        s.SetUseChannelTemplate(true);
        s.SetChannelCount(c.count);
        s.SetChannel(c.channel);
        CameraEditorModel editor = Open(s, false);
        EXPECT_TRUE(editor.Controls().channel_enabled);
        EXPECT_EQ(editor.Controls().channels.size(), c.entries) << c.count;
        EXPECT_EQ(editor.Form().ComboBox3, c.selected) << c.count;
    }
    CameraEditorModel editor = Open(Camera(), false);
    EXPECT_FALSE(editor.Controls().channel_enabled);
    EXPECT_TRUE(editor.Controls().channels.empty());
}

// A damaged record's channel at the ends of its range selects no entry and is stored back as
// it was when the editor is confirmed untouched, with and without the channel list.
TEST_F(CameraEditor, ChannelAtTheEndsOfItsRangeIsKept) {
    // The index is one less than the channel, and subtracting one from the least int32 would
    // overflow; its neighbour kLeast + 1 is the first value where the subtraction still fits.
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    for (const bool listed : {true, false}) {
        for (const std::int32_t channel : {kLeast, kLeast + 1, -1, 0, kMost}) {
            twebcamsettings s = Camera();
            s.SetUseChannelTemplate(listed);
            s.SetChannelCount(4);
            s.SetChannel(channel);
            CameraEditorModel editor = Open(s, false);
            // For kMost without a list the selection is left unchecked; what counts there is only
            // that the stored channel comes back.
            if (listed || channel < 1) {
                EXPECT_EQ(editor.Form().ComboBox3, -1) << channel;
            }
            editor.Check();
            editor.Store();
            EXPECT_EQ(editor.Result().Channel(), channel) << channel << " listed " << listed;
        }
    }
}

TEST_F(CameraEditor, NameChecks) {
    fs::create_directories(Base() / "Olemassa");
    // The folder made above lets the same typed name be refused for a new camera and for a renamed
    // one, each with its own wording. A name of blanks gets the message of an empty name, so it is
    // trimmed before the check.
    struct Case { bool is_new; const char* original; const char* typed; std::vector<std::string> messages; };
    const Case cases[] = {
        {true, "Cam001", "Olemassa", {"Et voi luoda kameraa: \"Olemassa\" - on jo olemassa."}},
        {true, "Cam001", "Uusi", {}},
        {false, "Olemassa", "Olemassa", {}},  // editing without renaming runs no folder test
        {false, "Piha", "Olemassa", {"Et voi muuttaa nimeä seuraavaksi: \"Olemassa\" - on jo olemassa."}},
        {false, "Piha", "../Olemassa", {CameraNameMessage("../Olemassa")}},
        {true, "Cam001", "..", {CameraNameMessage("..")}},
        {false, "Piha", "  ", {CameraNameMessage("")}},
    };
    for (const Case& c : cases) {
        CameraEditorModel editor = Open(Camera(c.original), c.is_new);
        editor.Form().Edit2 = c.typed;
        std::vector<std::string> messages;
        // All messages are gathered before comparing, so an unexpected second refusal fails the
        // case too.
        for (const auto& r : editor.Check()) messages.push_back(r.message);
        EXPECT_EQ(messages, c.messages) << c.typed;
    }
}

TEST_F(CameraEditor, LoginAndAddressChecks) {
    AddModel(TypedModel("Lumi", 2), "Lumi.CDF");
    twebcamsettings s = Camera();
    s.SetModelName("Lumi");
    // With both the login and the address missing, Check must return both refusals in one call,
    // the login first, so that the operator sees everything at once.
    s.SetAddress("");
    CameraEditorModel editor = Open(s, true);
    const auto refusals = editor.Check();
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].message, kNeedLogin);
    EXPECT_EQ(refusals[0].field, "Edit7");
    EXPECT_EQ(refusals[1].message,
              "Kirjoita kameran osoite, esimerkiksi 192.168.0.200, tai kamera.example.com");
    EXPECT_TRUE(editor.Form().CheckBox2);
    // The same editor is mended and checked again: Check works from the current form and keeps no
    // refusals from the earlier call.
    editor.Form().Edit7 = "admin";
    editor.Form().Edit11 = "127.0.0.1";
    EXPECT_TRUE(editor.Check().empty());
}

TEST_F(CameraEditor, PatrolControlsFollowTheModelsPresets) {
    tcameradefinition ptz = TypedModel("Kääntyvä", 0);
    ptz.SetPresetCount(8);
    AddModel(ptz, "ptz.CDF");
    AddModel(TypedModel("Kiinteä", 0), "fixed.CDF");
    // Only the model with presets gives patrol controls. "KÄÄNTYVÄ" does not find the model
    // "Kääntyvä", so a name in other letter case is treated here like an empty one.
    for (const auto& [name, patrol] : {std::pair{"KÄÄNTYVÄ", false}, std::pair{"Kääntyvä", true},
                                       std::pair{"Kiinteä", false}, std::pair{"", false}}) {
        twebcamsettings s = Camera();
        s.SetModelName(name);
        EXPECT_EQ(Open(s, false).Controls().patrol, patrol) << name;
    }
}

// Every byte the editor does not own, and every field it shows without change, must come
// back as it was: a record opened and confirmed without edits changes only byte 4624.
TEST_F(CameraEditor, GoldenConfirmWithoutEditsChangesOnlyTheConfirmedByte) {
    twebcamsettings s;
    // The filler is neither zero nor a plausible default, so a byte that is cleared or rebuilt
    // anywhere in the record shows up, also between the fields.
    s.bytes.fill(0xA5);
    s.SetName("Piha");
    s.SetPortMotionStartText("ALKU");
    s.SetAddress("127.0.0.1:8080");
    s.SetPortMotionStopText("LOPPU");
    s.SetSnapshotPath("/snap.jpg");
    s.SetStreamPath("/video.mjpg");
    for (int n = 1; n <= 16; ++n) s.SetPreset(n, "P" + std::to_string(n));
    s.SetVariableSize(true);
    s.SetVariableQuality(true);
    s.SetDescription("Pihan kamera");
    // The values from here on are ones the form can show exactly. A limit outside its range, such
    // as a patrol interval above 36000, would be corrected on confirming and change more bytes.
    s.SetRefresh(-500);
    s.SetUseLogin(true);
    s.SetLoginUser("admin");
    s.SetPatrolScheduleName("Kierros");
    s.SetLoginPassword("salasana");
    s.SetDataFolder("");
    s.SetSourceKind(2);
    s.SetRecordMode(254);
    // With the user-defined entry chosen, no model file replaces the paths and functions set here.
    s.SetModelName(kUserDefinedModel);
    s.SetLocation("Piha");
    s.SetDiskLimitOn(true);
    s.SetDiskLimit(-14);
    s.SetFollowSchedule(true);
    s.SetScheduleName("Yö");
    s.SetQuality(3);
    s.SetSize(1);
    // The channel itself is not set and keeps the filler; with the list off it has to survive
    // confirming.
    s.SetUseChannelTemplate(false);
    // Type 0 proposes no port, so the zero ports below are not replaced by a proposal.
    s.SetConnectionType(0);
    s.SetVideoPort(0);
    s.SetFramePause(20);
    s.SetPostAlarmSeconds(10);
    s.SetUseMask(true);
    s.SetPatrolInterval(120);
    s.SetPatrolPresets(4);
    s.SetPortModePort(9000);
    s.SetPortMode(1);
    s.SetPatrolMoveDelay(5);
    s.SetPatrolPauseOnMotion(1);
    s.SetTurn(false);
    s.SetNoRecordWhilePatrolMoves(true);
    s.SetPatrolBySchedule(false);
    s.SetMonitorWithoutMotion(true);
    s.SetRandomPatrol(false);
    s.SetTripwireAsMotion(true);
    s.SetCountTripwire(false);
    s.SetPortModeInterval(30);
    s.SetPreAlarmSeconds(3);
    s.SetControlPort(0);
    // Shows that none of the setters above writes this byte, so its later change to 0 can only
    // come from the editor.
    ASSERT_EQ(s.bytes[4624], 0xA5);

    CameraEditorModel editor = Open(s, false);
    ASSERT_TRUE(editor.Check().empty());
    ASSERT_TRUE(editor.Store().empty());
    // Collecting the offsets instead of comparing the arrays makes a failure name the bytes that
    // moved.
    std::set<std::size_t> changed;
    for (std::size_t i = 0; i < s.bytes.size(); ++i)
        if (s.bytes[i] != editor.Result().bytes[i]) changed.insert(i);
    EXPECT_EQ(changed, (std::set<std::size_t>{4624}));
    EXPECT_EQ(editor.Result().bytes[4624], 0);
}

}  // namespace
