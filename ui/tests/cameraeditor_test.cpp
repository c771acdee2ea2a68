/*
 * Operates the camera editor, its sub-dialogs and the camera model editor as a user would, by
 * filling named controls and clicking buttons, then checks the resulting record, model file or
 * messages. Modal dialogs block the call that opens them, so a test first queues its actions on
 * the event loop and then opens the dialog. Other tests call Open, the button handlers and Store
 * directly, without a modal loop. Questions and file choices go to a scripted prompter, whose
 * answers must be queued before the step that asks.
 */
#include "ui/cameraeditor/tnewwebcamdlg.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "engine/camera/camerafolders.h"
#include "engine/models/cameramodels.h"
#include "engine/models/modelfile.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/cameraeditor/cameramodelcommands.h"
#include "ui/cameraeditor/tdefcamtype.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::tcameradefinition;
using vdl::engine::twebcamsettings;
using vdl::ui::Answer;
using vdl::ui::Tdefcamtype;
using vdl::ui::Tnewwebcamdlg;

// Runs `inside` on the next modal dialog named dialog_name once the event loop shows it.
void WhenModal(const char* dialog_name, std::function<void(QWidget&)> inside, bool* shown) {
    // Must be queued before the call that opens the dialog, since that call does not return until
    // the dialog closes. The captures are copies because this function has returned by the time
    // the timer fires.
    QTimer::singleShot(0, [=] {
        auto* dialog = QApplication::activeModalWidget();
        // The timer fires once and does not try again. With no dialog, or another one, nothing
        // happens and *shown stays false, which is why the tests check that flag.
        if (!dialog || dialog->objectName() != dialog_name) return;
        *shown = true;
        inside(*dialog);
    });
}

template <typename W>
W& Get(QWidget& parent, const char* name) {
    // Sub-dialogs are children too and reuse control names: only this window's own count.
    for (W* w : parent.findChildren<W*>(QString::fromLatin1(name)))
        if (w->window() == parent.window()) return *w;
    // Throwing fails the test with the control's name, where a null pointer would crash it.
    throw std::runtime_error(std::string("no control ") + name);
}

// Qt ignores click() on a disabled button, so a test of a handler's own guard has to call the
// handler instead.
void Click(QWidget& parent, const char* name) { Get<QPushButton>(parent, name).click(); }
void Type(QWidget& parent, const char* name, const std::string& text) {
    Get<QLineEdit>(parent, name).setText(QString::fromStdString(text));
}

// Keeps the program folder, where model files lie, apart from the folder of the cameras, both
// inside one temporary directory.
class CameraEditorWindow : public ::testing::Test {
  protected:
    fs::path Program() const { return dir_.path() / "program"; }
    fs::path Base() const { return dir_.path() / "cams"; }

    void SetUp() override {
        fs::create_directories(Program());
        fs::create_directories(Base());
    }

    // The hooks capture the fixture, so a dialog holding them must not outlive the test. The mask
    // and tripwire hooks just count their calls.
    vdl::ui::CameraEditorHooks Hooks() {
        vdl::ui::CameraEditorHooks h;
        h.program_folder = Program();
        h.base_folder = [this] { return Base().string() + "/"; };
        // Reads the program folder again at each call, so a test must write its model files before
        // the dialog asks for the models.
        h.models = [this] {
            models_.Load(Program());
            return models_.Snapshot();
        };
        h.mask = [this] { ++mask_opened_; };
        h.tripwires = [this] { ++tripwires_opened_; };
        h.capture_devices = [] { return std::vector<std::string>{"Dummy video 1.0", "Toinen 2.0"}; };
        return h;
    }

    static twebcamsettings Camera(const std::string& name = "Piha") {
        twebcamsettings s = twebcamsettings::DefaultSettings(name);
        s.SetAddress("127.0.0.1");
        return s;
    }

    vdl::testing::TempDir dir_;
    vdl::testing::ScriptedPrompter prompter_;
    vdl::engine::CameraModels models_;
    int mask_opened_ = 0;
    int tripwires_opened_ = 0;
};

// Cancelling must leave the caller's record equal to its copy from before, even though a field was
// changed. The same dialog object is then opened again and confirmed.
TEST_F(CameraEditorWindow, PeruLeavesTheRecordAndOkReturnsTheEdits) {
    Tnewwebcamdlg dlg(prompter_, Hooks());
    twebcamsettings s = Camera();
    const twebcamsettings before = s;
    bool shown = false;
    WhenModal("newwebcamdlg", [](QWidget& d) {
        Type(d, "Edit4", "muutettu");
        Click(d, "CancelBtn");
    }, &shown);
    EXPECT_FALSE(dlg.EditCamera(s, false));
    EXPECT_TRUE(shown);
    EXPECT_EQ(s, before);

    shown = false;
    WhenModal("newwebcamdlg", [](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), "Muokkaa kameraa");
        // The name field has the focus when the dialog opens.
        EXPECT_EQ(QApplication::focusWidget(), &Get<QLineEdit>(d, "Edit2"));
        Type(d, "Edit4", "Pihan kamera");
        Type(d, "Edit1", "0,5");
        Type(d, "p16", "koti");
        Click(d, "OKBtn");
    }, &shown);
    EXPECT_TRUE(dlg.EditCamera(s, false));
    EXPECT_TRUE(shown);
    EXPECT_EQ(s.Description(), "Pihan kamera");
    // The decimal comma is accepted, and the fraction is kept as a negative number of thousandths:
    // "0,5" becomes -500.
    EXPECT_EQ(s.Refresh(), -500);
    EXPECT_EQ(s.Preset(16), "koti");
    EXPECT_EQ(s.bytes[4624], 0);
}

// The existing folder matters for a new camera, whose name would collide with it. The other two
// names contain path separators and are refused for an existing camera as well.
TEST_F(CameraEditorWindow, RefusalsKeepTheDialogOpen) {
    fs::create_directories(Base() / "Olemassa");
    Tnewwebcamdlg dlg(prompter_, Hooks());
    struct Case { bool is_new; const char* name; std::string message; };
    const Case cases[] = {
        {true, "Olemassa", "Et voi luoda kameraa: \"Olemassa\" - on jo olemassa."},
        {false, "../ulos", vdl::engine::CameraNameMessage("../ulos")},
        {false, "a/b", vdl::engine::CameraNameMessage("a/b")},
    };
    for (const Case& c : cases) {
        // Without this the messages of the earlier cases would still be in the list compared
        // below.
        prompter_.Clear();
        dlg.Open(Camera(), c.is_new);
        Type(dlg, "Edit2", c.name);
        EXPECT_FALSE(dlg.OKBtnClick()) << c.name;
        EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{c.message});
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}

// Bad numbers do not hold the dialog open. It is accepted, each bad field is reported in turn and
// keeps its old value, here 5 and 80, while the valid edit beside them is stored. 70000 is refused
// because a port ends at 65535.
TEST_F(CameraEditorWindow, LateMessagesFollowTheClose) {
    Tnewwebcamdlg dlg(prompter_, Hooks());
    twebcamsettings s = Camera();
    s.SetRefresh(5);
    s.SetVideoPort(80);
    bool shown = false;
    WhenModal("newwebcamdlg", [](QWidget& d) {
        Type(d, "Edit1", "kissa");
        Type(d, "Iport", "70000");
        Type(d, "Edit10", "Autotalli");
        Click(d, "OKBtn");
    }, &shown);
    ASSERT_TRUE(dlg.EditCamera(s, false));
    EXPECT_EQ(prompter_.Texts("message"),
              (std::vector<std::string>{"kissa ei ole numero", "70000 ei ole numero"}));
    EXPECT_EQ(s.Refresh(), 5);
    EXPECT_EQ(s.VideoPort(), 80);
    EXPECT_EQ(s.Location(), "Autotalli");
}

// Runs first as a new camera and then as an existing one. The handlers are called directly both
// times, so a count of 1 shows that they refuse a new camera themselves and do not rely on the
// disabled buttons.
TEST_F(CameraEditorWindow, MaskAndTripwireButtonsWaitForTheCameraToExist) {
    Tnewwebcamdlg dlg(prompter_, Hooks());
    for (bool is_new : {true, false}) {
        dlg.Open(Camera(), is_new);
        EXPECT_EQ(Get<QPushButton>(dlg, "Button4").isEnabled(), !is_new);
        EXPECT_EQ(Get<QPushButton>(dlg, "Button10a").isEnabled(), !is_new);
        dlg.Button4Click();
        dlg.Button10aClick();
    }
    EXPECT_EQ(mask_opened_, 1);
    EXPECT_EQ(tripwires_opened_, 1);
    // No alarm editor handed in: its button is hidden, not faked.
    EXPECT_TRUE(Get<QPushButton>(dlg, "Button2").isHidden());
}

// With this model the address cannot be typed; it comes from the list of capture devices. The
// second device has index 1, so its name becomes the address and 1 becomes the port.
TEST_F(CameraEditorWindow, CaptureDeviceChoiceFillsAddressAndPort) {
    tcameradefinition m;
    m.SetTypeName("Paikallinen laite");
    m.SetConnectionType(9);
    m.SetStreamPath("-");
    // Written before the dialog is made, so that the model named in the record can be found.
    vdl::engine::WriteModelFile(Program() / "local.CDF", m);
    Tnewwebcamdlg dlg(prompter_, Hooks());
    twebcamsettings s = Camera();
    s.SetModelName("Paikallinen laite");
    dlg.Open(s, true);
    EXPECT_FALSE(Get<QLineEdit>(dlg, "Edit11").isEnabled());
    EXPECT_FALSE(Get<QPushButton>(dlg, "Button7").isHidden());
    EXPECT_TRUE(Get<QRadioButton>(dlg, "RadioButton6").isChecked());
    bool shown = false;
    WhenModal("DlgEinstell", [](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), "Capture Driver");
        Get<QComboBox>(d, "ComboBox1").setCurrentIndex(1);
        Click(d, "OKBtn");
    }, &shown);
    // Returns once the device dialog has closed, so the fields can be checked straight after it.
    dlg.Button7Click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Get<QLineEdit>(dlg, "Edit11").text(), "Toinen 2.0");
    EXPECT_EQ(Get<QLineEdit>(dlg, "Iport").text(), "1");
    // Builds a record from the controls without closing the dialog.
    const twebcamsettings out = dlg.Store();
    EXPECT_EQ(out.VideoPort(), 1);
    EXPECT_EQ(out.Address(), "Toinen 2.0");
    EXPECT_EQ(out.SourceKind(), 2);
}

// The preset page is the tab at index 4. It stays hidden until a model with presets is chosen.
TEST_F(CameraEditorWindow, PresetPageFollowsTheModel) {
    tcameradefinition ptz;
    ptz.SetTypeName("Kääntyvä");
    ptz.SetPresetCount(4);
    ptz.SetStreamPath("/video.mjpg");
    vdl::engine::WriteModelFile(Program() / "ptz.CDF", ptz);
    Tnewwebcamdlg dlg(prompter_, Hooks());
    auto& pages = Get<QTabWidget>(dlg, "PageControl1");
    dlg.Open(Camera(), true);
    EXPECT_FALSE(pages.isTabVisible(4));
    auto& models = Get<QComboBox>(dlg, "ComboBox1");
    // One model file gives two entries in the list, and the model from the file is the one at
    // index 1.
    ASSERT_EQ(models.count(), 2);
    models.setCurrentIndex(1);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so the test has to emit
    // it for the dialog to react.
    emit models.activated(1);
    EXPECT_TRUE(pages.isTabVisible(4));
    EXPECT_TRUE(Get<QSpinBox>(dlg, "pinterval").isEnabled());
    EXPECT_FALSE(Get<QPushButton>(dlg, "Button3").isEnabled());
    EXPECT_EQ(dlg.Store().ModelName(), "Kääntyvä");
}

// The first OK is refused for want of a file name, and the same open dialog is then completed. The
// values are read back through the outer editor's Store, which shows that they reached its working
// copy.
TEST_F(CameraEditorWindow, CameraFtpDialogStoresOnTheWorkingCopy) {
    Tnewwebcamdlg dlg(prompter_, Hooks());
    dlg.Open(Camera(), true);
    bool shown = false;
    WhenModal("percamftpdlg", [this](QWidget& d) {
        Get<QCheckBox>(d, "sendftp").setChecked(true);
        Get<QRadioButton>(d, "RadioButton1").setChecked(true);
        Click(d, "OKBtn");  // no file name: refused, stays open
        EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Anna tiedostonimi"});
        Type(d, "remfilename", "piha.jpg");
        Get<QSpinBox>(d, "interval").setValue(2);
        Get<QComboBox>(d, "ComboBox1").setCurrentIndex(2);
        Click(d, "OKBtn");
    }, &shown);
    dlg.Button5Click();
    ASSERT_TRUE(shown);
    const twebcamsettings out = dlg.Store();
    EXPECT_TRUE(out.PeriodicFtp());
    EXPECT_EQ(out.FtpFileName(), "piha.jpg");
    // The interval is stored in seconds: 2 with the unit at index 2 is 2 * 3600 = 7200.
    EXPECT_EQ(out.FtpInterval(), 7200);
}

class ModelEditorWindow : public CameraEditorWindow {};

// The offered file name drops the blanks, comma and dot, so "Axis 2100, v.2" becomes
// "Axis2100v2.CDF", while the type name inside the file keeps them.
TEST_F(ModelEditorWindow, SaveOffersTheCleanedNameAndLoadsTheSameBytes) {
    Tdefcamtype editor(prompter_, Program());
    Type(editor, "Edit1", "Axis 2100, v.2");
    Type(editor, "Edit2", "/axis-cgi/jpg/image.cgi");
    Get<QComboBox>(editor, "ComboBox1").setCurrentIndex(2);
    const fs::path file = Program() / "Axis2100v2.CDF";
    prompter_.ChoosePathNext(file.string());
    ASSERT_TRUE(editor.Button2Click());
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "Axis2100v2.CDF");
    EXPECT_FALSE(editor.Modified());
    const auto read = vdl::engine::ReadModelFile(file);
    ASSERT_TRUE(read.model);
    EXPECT_EQ(read.model->TypeName(), "Axis 2100, v.2");
    EXPECT_EQ(read.model->ConnectionType(), 2);
    EXPECT_EQ(read.model->ChannelCount(), 4);  // a new model's default

    // A second editor loads the file and saves it under another name. Equal bytes show that
    // loading and saving lose nothing, including values that have no check of their own here.
    Tdefcamtype other(prompter_, Program());
    prompter_.ChoosePathNext(file.string());
    other.Button1Click();
    EXPECT_EQ(Get<QLineEdit>(other, "Edit1").text(), "Axis 2100, v.2");
    const fs::path again = Program() / "again.CDF";
    prompter_.ChoosePathNext(again.string());
    ASSERT_TRUE(other.Button2Click());
    // Binary mode keeps line-end translation from hiding or creating a difference.
    std::ifstream a(file, std::ios::binary), b(again, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));

    // Nothing left of the name: nothing is offered or written.
    Type(other, "Edit1", " ,. ");
    EXPECT_FALSE(other.Button2Click());
    EXPECT_EQ(prompter_.Texts("message").back(), "Kirjoita kameran tyypin nimi");
}

// Cancel keeps the editor open, No lets it close, and Yes closes it only if the save goes through.
// The first call asks nothing, so three questions are counted for four calls.
TEST_F(ModelEditorWindow, UnsavedEditsAskOnClosing) {
    Tdefcamtype editor(prompter_, Program());
    EXPECT_TRUE(editor.FormCloseQuery());  // nothing changed: no question
    Type(editor, "Edit1", "Malli");
    ASSERT_TRUE(editor.Modified());
    prompter_.AnswerNext(Answer::Cancel);
    EXPECT_FALSE(editor.FormCloseQuery());
    prompter_.AnswerNext(Answer::Yes);
    prompter_.ChoosePathNext(std::nullopt);  // the save is cancelled: the editor stays
    EXPECT_FALSE(editor.FormCloseQuery());
    prompter_.AnswerNext(Answer::No);
    EXPECT_TRUE(editor.FormCloseQuery());
    EXPECT_EQ(prompter_.Count("ask"), 3);
    EXPECT_EQ(prompter_.Texts("ask").front(), vdl::ui::kUnsavedModelQuestion);
    // The connection type is no edit that needs saving.
    Tdefcamtype fresh(prompter_, Program());
    Get<QComboBox>(fresh, "ComboBox1").setCurrentIndex(5);
    EXPECT_FALSE(fresh.Modified());
}

// The result tells whether a model was saved, not how the window was closed: both runs end with
// CancelBtn, and only the second, which saves first, returns true.
TEST_F(ModelEditorWindow, CommandReportsWhetherAModelWasSaved) {
    // The main window in the station: it owns the editor the command makes and keeps.
    QWidget owner;
    vdl::ui::CameraModelCommands commands(prompter_, Program());
    bool shown = false;
    WhenModal("defcamtype", [](QWidget& d) { Click(d, "CancelBtn"); }, &shown);
    EXPECT_FALSE(commands.EditCameraModels(&owner));
    EXPECT_TRUE(shown);

    shown = false;
    // Queued ahead of the call below, because the save asks for its path while the dialog is still
    // open.
    prompter_.ChoosePathNext((Program() / "Uusi.CDF").string());
    WhenModal("defcamtype", [](QWidget& d) {
        Type(d, "Edit1", "Uusi");
        Click(d, "Button2");
        Click(d, "CancelBtn");
    }, &shown);
    EXPECT_TRUE(commands.EditCameraModels(&owner));
    EXPECT_TRUE(fs::exists(Program() / "Uusi.CDF"));
}

}  // namespace
