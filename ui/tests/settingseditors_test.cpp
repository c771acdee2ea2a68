// The alarm settings editor and the FTP dialog on the offscreen platform, their menu commands,
// and the alarm manager taking an edit at once: the next test alarm's mail and picture upload
// go where the edited settings say.
#include "testing/sourcedir.h"
#include "ui/editors/talarmedit.h"
#include "ui/editors/tftpsettingdlg.h"
#include "ui/editors/tmaskedit.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "engine/manager/webcamsdef.h"
#include "platform/bmpcodec.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "testing/pythonpeer.h"
#include "ui/tests/smtpmails.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::alarms::talarmsettingsrec;
using vdl::engine::tregconfig;
using vdl::ui::Talarmedit;
using vdl::ui::Tftpsettingdlg;

// Tests the dialog by itself, without a main window. Open fills the fields from a record,
// OK1BtnClick checks them, and Store writes them back, so a test can look at the record between
// the steps.
class AlarmEditTest : public ::testing::Test {
  protected:
    // Widgets are looked up by object name and type, so renaming one in the dialog makes the
    // lookup fail here at run time, not at compile time.
    template <typename W>
    W& Get(const char* name) {
        auto* w = edit_.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    QCheckBox& Box(const char* name) { return Get<QCheckBox>(name); }
    QLineEdit& Line(const char* name) { return Get<QLineEdit>(name); }
    QSpinBox& Spin(const char* name) { return Get<QSpinBox>(name); }
    QComboBox& Unit() { return Get<QComboBox>("ComboBox1"); }

    vdl::testing::ScriptedPrompter prompter_;
    vdl::ui::testkit::FakeAlarmSound sound_;
    talarmsettingsrec global_;
    // Declared last so that it is destroyed before the prompter, the sound and the global record
    // it refers to. The callback reads global_ when it is called, so a test may change the record
    // after the editor exists.
    Talarmedit edit_{prompter_, sound_, [this] { return global_; }};
};

// Opening a record with an empty subject offers the default, which "Ok" stores; a rate of
// -30 opens as 30 "Sekuntia" and 45 "Minuuttia" stores 45.
TEST_F(AlarmEditTest, DefaultSubjectAndRateUnits) {
    talarmsettingsrec rec;
    // The sign carries the unit: a negative rate is in seconds, a positive one in minutes. The
    // field shows the value without the sign and the combo box shows the unit.
    rec.SetMaxAlarmRate(-30);
    edit_.Open(rec, false, false);
    EXPECT_EQ(edit_.windowTitle().toStdString(), vdl::alarms::kCameraAlarmCaption);
    EXPECT_FALSE(Get<QGroupBox>("GroupBox4").isHidden());
    EXPECT_EQ(Line("subjedit").text().toStdString(), talarmsettingsrec::kDefaultSubject);
    EXPECT_EQ(Spin("maxalmrate").value(), 30);
    EXPECT_EQ(Unit().currentText(), "Sekuntia");
    Spin("maxalmrate").setValue(45);
    // Index 0 is minutes, so 45 is stored as +45; left on seconds it would become -45.
    Unit().setCurrentIndex(0);
    // This checks the fields and says whether they are acceptable; the record changes when Store
    // is called.
    ASSERT_TRUE(edit_.OK1BtnClick());
    // Starts as true so that the false below can come from nothing but Store.
    bool use_global = true;
    edit_.Store(rec, use_global);
    EXPECT_FALSE(use_global);
    EXPECT_EQ(rec.MailSubject(), talarmsettingsrec::kDefaultSubject);
    EXPECT_EQ(rec.MaxAlarmRate(), 45);
}

// "Kopioi yleiset asetukset nykyiseen kameraan" shows the global rate -20 as 20 "Sekuntia";
// "Tyhjennä" unchecks the boxes and keeps the texts.
TEST_F(AlarmEditTest, CopyGlobalAndClear) {
    // Set after the editor was built, which works because the copy button fetches the global
    // record at the moment of the click.
    global_.SetMaxAlarmRate(-20);
    global_.SetLogAlarm(true);
    global_.SetMailRecipients("yleinen@example.com");
    // Opened on a default record, so the rate, box and address seen below can have come from the
    // copy alone.
    edit_.Open(talarmsettingsrec{}, false, false);
    Get<QPushButton>("Button4").click();
    EXPECT_EQ(Spin("maxalmrate").value(), 20);
    EXPECT_EQ(Unit().currentText(), "Sekuntia");
    EXPECT_TRUE(Box("logalarm").isChecked());
    EXPECT_EQ(Line("emailaddr").text(), "yleinen@example.com");
    Get<QPushButton>("Button2").click();
    EXPECT_FALSE(Box("logalarm").isChecked());
    EXPECT_FALSE(Box("alarmonmot").isChecked());
    EXPECT_EQ(Line("emailaddr").text(), "yleinen@example.com");
}

// With use-global checked "Ok" accepts with mail on and no address, and the groups are off;
// unchecked, the same "Ok" is refused with the address focused and stores nothing.
TEST_F(AlarmEditTest, UseGlobalAcceptsAndARefusalStoresNothing) {
    talarmsettingsrec rec;
    // Mail on with no recipient is the combination that "Ok" refuses when the camera uses its own
    // settings.
    rec.SetSendMail(true);
    edit_.Open(rec, true, false);
    EXPECT_FALSE(Get<QGroupBox>("GroupBox2").isEnabled());
    EXPECT_TRUE(Get<QPushButton>("Button4").isHidden());
    // Accepted because the camera's own fields are not in force while the global settings are
    // used, so the missing address does not matter.
    EXPECT_TRUE(edit_.OK1BtnClick());
    EXPECT_TRUE(prompter_.Texts("message").empty());

    // Compared as whole bytes further down, which catches a change in any field and not just in
    // the ones named here.
    const talarmsettingsrec before = rec;
    // The dialog must be shown, or the later check that it is still visible after the refusal
    // would mean nothing.
    edit_.show();
    // Unchecking swaps the state at once: the group becomes editable and the copy button appears,
    // before any "Ok".
    Box("useglobal").setChecked(false);
    EXPECT_TRUE(Get<QGroupBox>("GroupBox2").isEnabled());
    EXPECT_FALSE(Get<QPushButton>("Button4").isHidden());
    EXPECT_FALSE(edit_.OK1BtnClick());
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Anna sähköpostiosoite"});
    EXPECT_TRUE(edit_.isVisible());  // the dialog stays open
    EXPECT_EQ(edit_.focusWidget(), &Line("emailaddr"));
    edit_.hide();
    EXPECT_EQ(rec.bytes, before.bytes);
    // The global mode hides the group and clears the byte.
    edit_.Open(rec, true, true);
    EXPECT_EQ(edit_.windowTitle().toStdString(), vdl::alarms::kGlobalAlarmCaption);
    EXPECT_TRUE(Get<QGroupBox>("GroupBox4").isHidden());
    // Opened with use-global passed as true, yet the box ends up clear: the global record cannot
    // refer to itself.
    EXPECT_FALSE(Box("useglobal").isChecked());
    EXPECT_TRUE(Get<QGroupBox>("GroupBox2").isEnabled());
}

// The browse buttons offer the Linux filters; the play button plays the named file.
TEST_F(AlarmEditTest, BrowseAndPlay) {
    edit_.Open(talarmsettingsrec{}, false, false);
    // The upper-case ending and the non-ASCII letter must come through unchanged, into the field
    // and later to the player.
    prompter_.ChoosePathNext("/tmp/hälytys.WAV");
    Get<QPushButton>("Button1").click();
    EXPECT_EQ(Line("wavname").text(), "/tmp/hälytys.WAV");
    EXPECT_NE(prompter_.LastFileChoice().filter.find("*.wav"), std::string::npos);
    // An empty choice is a cancelled dialog, which must leave the field as it was.
    prompter_.ChoosePathNext(std::nullopt);
    Get<QPushButton>("Button3").click();
    EXPECT_TRUE(Line("progname").text().isEmpty());
    EXPECT_NE(prompter_.LastFileChoice().filter.find("Komentojonotiedostot (*.sh"),
              std::string::npos);
    // Plays what stands in the field now; nothing has been stored at this point.
    edit_.SpeedButton1Click();
    EXPECT_EQ(sound_.played, std::vector<std::string>{"/tmp/hälytys.WAV"});
    // A field never takes more than its record holds.
    EXPECT_EQ(Line("wavname").maxLength(), 123);
    EXPECT_EQ(Line("emailaddr").maxLength(), 255);
}

// Follows the same steps as the alarm editor: Open, a check by the "Ok" handler, then Store. The
// first half takes an accepted edit through all three, the second stops at a refused check.
TEST(FtpDialogTest, PasswordAsTypedAndRefusalKeepsTheRecord) {
    vdl::testing::ScriptedPrompter prompter;
    Tftpsettingdlg dlg(prompter);
    vdl::engine::FtpSettingsRecord rec;
    rec.SetServer("vanha.example.com");
    dlg.Open(rec);
    EXPECT_EQ(dlg.windowTitle(), "FTP - yleiset asetukset");
    auto* rh = dlg.findChild<QLineEdit*>("rh");
    auto* p = dlg.findChild<QLineEdit*>("p");
    ASSERT_TRUE(rh && p);
    EXPECT_EQ(rh->text(), "vanha.example.com");
    // The characters are masked on screen, while the text read from the field stays the real one.
    EXPECT_EQ(p->echoMode(), QLineEdit::Password);
    // Host and port share one field and are stored as one string.
    rh->setText("127.0.0.1:2121");
    // The umlauts, the euro sign and the trailing space each catch a different slip: a wrong text
    // encoding, or a trim that would silently change the password.
    p->setText(QStringLiteral("ääk€ "));
    dlg.findChild<QCheckBox*>("dl")->setChecked(true);
    ASSERT_TRUE(dlg.OKBtnClick());
    dlg.Store(rec);
    EXPECT_EQ(rec.Server(), "127.0.0.1:2121");
    EXPECT_EQ(rec.Password(), "ääk€ ");
    EXPECT_TRUE(rec.WriteLog());

    const auto before = rec;
    // The omega makes the check fail although ä and € passed it above. The user gets one message,
    // and the record keeps the password stored before.
    p->setText(QStringLiteral("Ωmega"));
    EXPECT_FALSE(dlg.OKBtnClick());
    EXPECT_EQ(prompter.Texts("message").size(), 1u);
    EXPECT_EQ(rec.bytes, before.bytes);
}

// ---- The menu commands and the settings in force ----------------------------------------

using vdl::ui::testkit::Mails;

// Adds small helpers for working a dialog that a menu command has opened; the callbacks given to
// RunModal use them on the dialog they receive.
class EditorCommandsTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    static void Click(QWidget& dialog, const char* name) {
        dialog.findChild<QPushButton*>(name)->click();
    }
    // Replaces the whole text of the field, so the old value never has to be cleared first.
    static void Type(QWidget& dialog, const char* name, const std::string& text) {
        dialog.findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
    }
};

// "Muokkaa yleisiä hälytysasetuksia..." and "FTP -asetukset..." write their records, and the
// next test alarm uses them: the mail goes to the new recipient, the picture to the second
// FTP server, without a restart.
TEST_F(EditorCommandsTest, EditsTakeEffectAtTheNextAlarm) {
    // The mail peer gets this folder as its argument, and Mails reads the received messages back
    // from it.
    const fs::path out = Temp() / "smtp";
    fs::create_directories(out);
    const std::string script_dir = vdl::testing::SourceDir() + "/testing/";
    vdl::testing::PythonPeer smtp(script_dir + "smtppeer.py", {out.string()});
    const fs::path root1 = Temp() / "ftp1", root2 = Temp() / "ftp2";
    // Both servers get the same folder and the same account, so an upload would succeed on either.
    // Where the picture lands then depends on the address alone.
    fs::create_directories(root1 / "alarms");
    fs::create_directories(root2 / "alarms");
    const fs::path log1 = Temp() / "ftp1.log", log2 = Temp() / "ftp2.log";
    vdl::testing::PythonPeer ftp1(script_dir + "ftppeer.py",
                                  {root1.string(), "vahti", "salasana", log1.string()});
    vdl::testing::PythonPeer ftp2(script_dir + "ftppeer.py",
                                  {root2.string(), "vahti", "salasana", log2.string()});

    // The old settings are all stored before the window is built, so the station starts with the
    // first recipient and the first FTP server, and the edits later have something to replace.
    vdl::engine::textra1rec extra1 = vdl::engine::textra1rec::Defaults();
    extra1.SetSmtpServer("127.0.0.1:" + std::to_string(smtp.Port()));
    extra1.SetMailFrom("vahti@example.com");
    tregconfig().WriteExtra1(extra1);
    talarmsettingsrec global;
    global.SetSendMail(true);
    global.SetMailRecipients("vanha@example.com");
    global.SetMailSubject("Testi <CAMNAME>");
    vdl::engine::GalmsetImage galmset;
    // The typed record and the stored image share the same bytes, so the settings are handed over
    // by copying them.
    galmset.bytes = global.bytes;
    tregconfig().WriteAlarmSettings(galmset);
    vdl::engine::FtpSettingsRecord ftp;
    ftp.SetServer("127.0.0.1:" + std::to_string(ftp1.Port()));
    ftp.SetUser("vahti");
    ftp.SetPassword("salasana");
    ftp.SetPassive(true);
    ftp.SetAlarmFolder("alarms");
    vdl::engine::FtpSettingsImage ftp_image;
    ftp_image.bytes = ftp.bytes;
    tregconfig().WriteFtpSettings(ftp_image);
    auto cam = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    // Makes the camera follow the global alarm record, the one the menu command edits below.
    cam.SetUseGlobalAlarmSettings(true);
    cam.SetFtpOnAlarm(true);
    // A fixed name makes the uploaded file's path predictable: alarms/piha.jpg.
    cam.SetFixedAlarmFtpName(true);
    cam.SetAlarmFtpFileName("piha.jpg");
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(cam).has_value());

    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& s = window.station();
    // The timer's handler is called directly so that the test need not wait for it; the camera is
    // looked up right after.
    s.Timer3Timer();
    auto* camera = s.WebcamManager()->CameraByIndex(1);
    ASSERT_NE(camera, nullptr);
    // These few bytes are enough, since the test compares the uploaded file with them byte for
    // byte.
    const std::vector<std::uint8_t> picture = {0xFF, 0xD8, 0xFF, 0xD9};
    {
        // The enclosing block closes the stream, so the whole file is on disk before the alarm
        // picks it up.
        std::ofstream f(fs::path(camera->CameraFolder()) / "lastpic.jpg", std::ios::binary);
        f.write(reinterpret_cast<const char*>(picture.data()), 4);
    }
    // The test alarm is raised for the current camera, so one has to be chosen first.
    s.Context().CurrentCamera = 1;

    auto* global_action = window.findChild<QAction*>("EditGlobalAlarmSettings1");
    auto* ftp_action = window.findChild<QAction*>("FTPSettings1");
    ASSERT_TRUE(global_action && ftp_action);
    ASSERT_TRUE(window.findChild<QAction*>("EditAlarmsforCurrentCamera1"));
    ASSERT_TRUE(window.findChild<QAction*>("AnalyzeTripsforCurrentCamera1"));
    // The popup holds the very same action object as the main window, so one handler serves both
    // places.
    ASSERT_TRUE(window.findChild<QMenu*>("alarmpopup")->actions().contains(global_action));
    // The callback works on the open dialog and ends it with "Ok". GroupBox4 must be hidden, which
    // shows that the command opened the editor in its global mode.
    EXPECT_TRUE(RunModal(global_action, "alarmedit", [](QWidget& d) {
        EXPECT_TRUE(d.findChild<QWidget*>("GroupBox4")->isHidden());
        Type(d, "emailaddr", "uusi@example.com");
        Click(d, "OK1Btn");
    }));
    // Captures by reference because the new address needs the second server's port, known only
    // while the test runs.
    EXPECT_TRUE(RunModal(ftp_action, "ftpsettingdlg", [&](QWidget& d) {
        Type(d, "rh", "127.0.0.1:" + std::to_string(ftp2.Port()));
        Click(d, "OKBtn");
    }));
    // Both records are stored as well.
    vdl::engine::GalmsetImage stored_galmset;
    // Read back from the store, as the running alarm manager could be right while the saved record
    // was stale.
    tregconfig().ReadAlarmSettings(stored_galmset);
    EXPECT_EQ(talarmsettingsrec::FromBytes(stored_galmset.bytes).MailRecipients(),
              "uusi@example.com");
    vdl::engine::FtpSettingsImage stored_ftp;
    tregconfig().ReadFtpSettings(stored_ftp);
    EXPECT_EQ(vdl::engine::FtpSettingsRecord::FromImage(stored_ftp).Server(),
              "127.0.0.1:" + std::to_string(ftp2.Port()));

    s.Alarms().GenerateTestAlarmforCurrentCamera1Click();
    // Mail and upload run apart from the call that raised the alarm. Looking at the folders before
    // they are idle would fail at random.
    ASSERT_TRUE(s.AlarmManager()->WaitActionsIdle(60s));
    const auto mails = Mails(out);
    // Exactly one mail: the old recipient must not get a copy as well.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["rcpt"].toArray().at(0).toString(), "uusi@example.com");
    EXPECT_EQ(vdl::platform::ReadWholeFile(root2 / "alarms" / "piha.jpg"), picture);
    // The old server would have accepted the file, so its absence shows that the alarm used the
    // edited address.
    EXPECT_FALSE(fs::exists(root1 / "alarms" / "piha.jpg"));
}

// "Muokkaa nykyisen kameran hälytyksiä..." edits a copy of the camera's record; "Ok" hands it
// to the camera, which saves it; "Peru" changes nothing. Without cameras it only tells so.
TEST_F(EditorCommandsTest, CameraAlarmsEditReplacesTheCamerasSettings) {
    vdl::ui::Tsupamain empty(WindowOptions(), prompter_);
    ASSERT_TRUE(empty.InitSystem());
    // Queued before the timer handler runs, because with no cameras that handler asks whether to
    // make one.
    prompter_.AnswerNext(vdl::ui::Answer::No);  // no camera made now
    empty.station().Timer3Timer();
    empty.findChild<QAction*>("EditAlarmsforCurrentCamera1")->trigger();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Määritettyjä kameroita ei ole"});

    auto cam = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    cam.SetUseGlobalAlarmSettings(true);
    // Written after the first window has started, so the camera is there for the second window to
    // load.
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(cam).has_value());
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& s = window.station();
    s.Timer3Timer();
    s.Context().CurrentCamera = 1;
    auto* action = window.findChild<QAction*>("EditAlarmsforCurrentCamera1");
    EXPECT_TRUE(RunModal(action, "alarmedit", [](QWidget& d) {
        EXPECT_FALSE(d.findChild<QWidget*>("GroupBox4")->isHidden());
        // Both boxes are changed before the cancel, so the check afterwards has an edit that could
        // have leaked through.
        d.findChild<QCheckBox*>("useglobal")->setChecked(false);
        d.findChild<QCheckBox*>("logalarm")->setChecked(true);
        Click(d, "CancelBtn");
    }));
    // The camera still follows the global settings, so the editor worked on a copy.
    EXPECT_TRUE(s.WebcamManager()->CameraByIndex(1)->Settings()->UseGlobalAlarmSettings());
    EXPECT_TRUE(RunModal(action, "alarmedit", [](QWidget& d) {
        d.findChild<QCheckBox*>("useglobal")->setChecked(false);
        d.findChild<QCheckBox*>("logalarm")->setChecked(true);
        Click(d, "OK1Btn");
    }));
    // Fetched again after the "Ok", so the checks see what the camera holds now.
    const auto settings = s.WebcamManager()->CameraByIndex(1)->Settings();
    EXPECT_FALSE(settings->UseGlobalAlarmSettings());
    EXPECT_TRUE(talarmsettingsrec::FromBytes(settings->AlarmSettings()).LogAlarm());
    // Saved in webcams.def.
    const auto read = vdl::engine::WebcamsDef::InFolder(Home()).Read(0);
    // The file counts its records from 0 while the manager counts cameras from 1, so record 0 is
    // camera 1.
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->UseGlobalAlarmSettings());

    // Behind the administrator gate.
    UsePasswords(s.Context(), true);
    // The wrong password is queued first, and the action is triggered without RunModal because no
    // dialog should open.
    prompter_.TypeNext("ahven");
    action->trigger();
    EXPECT_EQ(prompter_.Texts("message").back(), "Väärä salasana");
}

// The mask and tripwire commands stop a running camera for the edit and start it again in its
// mode; the saved bitmap is in the data folder. Without a last picture the editor does not open.
TEST_F(EditorCommandsTest, MaskAndTripwireCommandsStopAndRestartTheCamera) {
    auto cam = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(cam).has_value());
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& s = window.station();
    s.Timer3Timer();
    s.Context().CurrentCamera = 1;
    auto* camera = s.WebcamManager()->CameraByIndex(1);
    s.WebcamManager()->StartCamera(1, 254);
    ASSERT_TRUE(camera->Running);
    // Kept for comparison, because the restart has to bring back this mode and not merely get the
    // camera running.
    const int mode = camera->EffectiveMode();

    auto* mask_action = window.findChild<QAction*>("EditMotionDetectionMask1");
    auto* trip_action = window.findChild<QAction*>("EditTripwires1");
    ASSERT_TRUE(mask_action && trip_action);
    // There is no last picture yet, so the command answers with a message. The camera must still
    // be running afterwards, as no edit took place.
    mask_action->trigger();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Ota kuva ennen maskin editointia"});
    EXPECT_TRUE(camera->Running);

    // The saved mask and tripwire bitmaps must come out at this size, 320 by 240.
    QImage grey(320, 240, QImage::Format_BGR888);
    grey.fill(Qt::gray);
    vdl::platform::AtomicReplace(fs::path(camera->CameraFolder()) / "lastpic.jpg",
                                 vdl::platform::EncodeJpeg(grey, 90));
    // Set inside the callback, since the camera is running again by the time RunModal returns.
    bool stopped_inside = false;
    EXPECT_TRUE(RunModal(mask_action, "maskedit", [&](QWidget& d) {
        stopped_inside = !camera->Running;
        auto* image = d.findChild<QWidget*>("Image1");
        // A single press near the right edge, at x = 319. The stroke has to reach x = 315, 4
        // pixels away, but not x = 311, 8 pixels away, so the two pixel checks below bound the
        // brush's width. Red is painted, white is not.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(319, 10), QPointF(319, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &press);
        // Saving also ends the dialog; no separate close follows.
        d.findChild<QToolButton*>("savebtn")->click();
    }));
    EXPECT_TRUE(stopped_inside);
    EXPECT_TRUE(camera->Running);
    EXPECT_EQ(camera->EffectiveMode(), mode);
    // The picture was put in the camera folder, but the bitmap is read from the record folder.
    const QImage mask = vdl::platform::ReadBmpFile(fs::path(camera->RecordFolder()) / "mask.bmp");
    ASSERT_EQ(mask.size(), QSize(320, 240));
    EXPECT_EQ(mask.pixelColor(315, 10), QColor(255, 0, 0));
    EXPECT_EQ(mask.pixelColor(311, 10), QColor(255, 255, 255));
    // "Tallenna" leaves nothing to ask about.
    EXPECT_EQ(prompter_.Count("ask"), 0);

    EXPECT_TRUE(RunModal(trip_action, "tripedit", [&](QWidget& d) {
        auto* image = d.findChild<QWidget*>("Image1");
        // The last argument is the state of the held buttons during the event: left for the press
        // and the move, none for the release, as Qt reports a drag.
        const auto send = [image](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
            QMouseEvent e(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(image, &e);
        };
        send(QEvent::MouseButtonPress, {10, 200}, Qt::LeftButton);
        send(QEvent::MouseMove, {100, 200}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {100, 200}, Qt::NoButton);
        d.findChild<QToolButton*>("savebtn")->click();
    }));
    EXPECT_TRUE(camera->Running);
    const QImage trip =
        vdl::platform::ReadBmpFile(fs::path(camera->RecordFolder()) / "tripwire.bmp");
    ASSERT_EQ(trip.size(), QSize(320, 240));
    // The wire runs from (10, 200) to (100, 200), so x = 50 lies on it, while the point ten rows
    // higher must stay white.
    EXPECT_EQ(trip.pixelColor(50, 200), QColor(255, 0, 0));
    EXPECT_EQ(trip.pixelColor(50, 190), QColor(255, 255, 255));
}

// A changed mask asks before the window closes: "Peru" keeps it open, "Ei" discards.
TEST_F(EditorCommandsTest, ChangedMaskAsksOnClose) {
    // One folder serves for both paths given to Open, so the picture and a saved mask would sit
    // side by side.
    const fs::path folder = Temp() / "cam";
    fs::create_directories(folder);
    QImage grey(320, 240, QImage::Format_BGR888);
    grey.fill(Qt::gray);
    vdl::platform::AtomicReplace(folder / "lastpic.jpg", vdl::platform::EncodeJpeg(grey, 90));
    vdl::ui::Tmaskedit edit(prompter_);
    ASSERT_TRUE(edit.Open(folder.string(), folder.string(), false));
    edit.show();
    // True means that the window may close. Calling it here also shows that the question depends
    // on a change, not on the window being open.
    EXPECT_TRUE(edit.FormCloseQuery());  // nothing changed: no question
    edit.findChild<QToolButton*>("ToolButton5")->click();
    // Paints through the editor's state object, which is enough to mark the mask as changed
    // without any mouse event.
    edit.State()->MouseDown(160, 120, true);
    // The answer has to be queued first, because close() asks its question before it returns.
    prompter_.AnswerNext(vdl::ui::Answer::Cancel);
    edit.close();
    EXPECT_TRUE(edit.isVisible());
    // A single question so far, so the unchanged check earlier asked nothing.
    EXPECT_EQ(prompter_.Texts("ask"), std::vector<std::string>{"Maski on muuttunut. Tallennetaanko?"});
    prompter_.AnswerNext(vdl::ui::Answer::No);
    edit.close();
    EXPECT_FALSE(edit.isVisible());
    // "Ei" closes the window without writing the mask.
    EXPECT_FALSE(fs::exists(folder / "mask.bmp"));
    EXPECT_EQ(edit.State()->BrushSize(), 32);
}

}  // namespace
