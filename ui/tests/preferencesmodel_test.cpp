// The preferences without widgets: the opening rules, the processor-target slider, the check of
// every field before any is stored, and the BACKUP_SETTINGS bytes the pages edit.
#include "ui/preferences/preferencesmodel.h"

#include <gtest/gtest.h>

#include <functional>

#include "alarms/failover/failoversettings.h"
#include "remote/tracsettingsrec.h"
#include "testing/golden.h"
#include "ui/preferences/backuppagefields.h"
#include "ui/startuprules.h"

namespace {

using vdl::engine::BackupSettingsImage;
using vdl::engine::RacSettingsImage;
using vdl::engine::tconfigrec;
using vdl::engine::tdiskmanrec;
using vdl::engine::textra1rec;
using vdl::ui::BackupPageFields;
using vdl::ui::PreferencesModel;
using vdl::ui::PreferencesValues;

// A set of records as a running station holds them, with a value in every field the pages edit.
struct Records {
    tconfigrec config = tconfigrec::Defaults();
    textra1rec extra1 = textra1rec::Defaults();
    tdiskmanrec diskman = tdiskmanrec::Defaults();
    RacSettingsImage rac;
    BackupSettingsImage backup = vdl::ui::DefaultBackupSettings();

    Records() {
        extra1.SetSmtpServer("smtp.example.org");
        extra1.SetMailFrom("station@example.org");
        extra1.SetMotionMinBrightness(9);
        extra1.SetAviFrameRate(12);
        config.SetCpuTarget(60);
        auto r = vdl::remote::tracsettingsrec::From(rac);
        r.set_racsn("asema");
        r.set_racpn(9000);
        r.set_mcrows(3);
        r.set_mccols(4);
        rac.bytes = r.bytes;
        auto b = BackupPageFields::From(backup);
        b.SetQuietFrames(5);
        b.SetDayOfMonth(15);
        b.SetSchedule(BackupPageFields::kMonthly);
        b.CopyTo(backup);
        backup.bytes[832] = 7;  // bytes the pages do not edit
        backup.bytes[851] = 1;
    }
    vdl::ui::PreferencesRecords View() { return {config, extra1, diskman, rac, backup}; }
    bool operator==(const Records& o) const {
        return config == o.config && extra1 == o.extra1 && diskman == o.diskman && rac == o.rac &&
               backup == o.backup;
    }
};

TEST(PreferencesModel, OpeningRulesChangeTheRecordsThemselves) {
    struct Case {
        const char* server;
        const char* from;
        std::uint8_t cpu;
        std::uint8_t nmf;
        const char* want_server;
        const char* want_from;
        int want_cpu;
        int want_nmf;
    };
    const Case cases[] = {
        {"mail.WeAtHeR.example", "a@b", 60, 5, "", "a@b", 60, 5},
        {"smtp.example.org", "no-at-sign", 60, 5, "smtp.example.org", "", 60, 5},
        {"smtp.example.org", "a@b", 30, 0, "smtp.example.org", "a@b", 44, 3},
        {"smtp.example.org", "a@b", 91, 5, "smtp.example.org", "a@b", 44, 5},
        {"smtp.example.org", "a@b", 40, 5, "smtp.example.org", "a@b", 40, 5},
    };
    for (const Case& c : cases) {
        Records r;
        r.extra1.SetSmtpServer(c.server);
        r.extra1.SetMailFrom(c.from);
        r.config.bytes[315] = c.cpu;
        r.backup.bytes[314] = c.nmf;
        const PreferencesValues v = PreferencesModel::Load(r.View(), false);
        EXPECT_EQ(v.smtp_server, c.want_server) << c.server;
        EXPECT_EQ(r.extra1.SmtpServer(), c.want_server) << c.server;
        EXPECT_EQ(v.mail_from, c.want_from) << c.from;
        EXPECT_EQ(r.extra1.MailFrom(), c.want_from) << c.from;
        EXPECT_EQ(r.config.StoredCpuTarget(), c.want_cpu) << int{c.cpu};
        EXPECT_EQ(v.cpu_slider, 90 - c.want_cpu) << int{c.cpu};
        EXPECT_EQ(v.quiet_frames, c.want_nmf);
        EXPECT_EQ(r.backup.bytes[314], c.want_nmf);
        EXPECT_FALSE(v.restart_needed);
    }
}

TEST(PreferencesModel, SliderEndsStoreNinetyAndForty) {
    for (const auto& [slider, target] : {std::pair{0, 90}, {50, 40}, {46, 44}}) {
        Records r;
        PreferencesValues v = PreferencesModel::Load(r.View(), false);
        v.cpu_slider = slider;
        ASSERT_FALSE(PreferencesModel::Store(v, r.View()));
        EXPECT_EQ(r.config.StoredCpuTarget(), target) << slider;
    }
}

TEST(PreferencesModel, StoringUnchangedValuesKeepsEveryByte) {
    Records r;
    r.extra1.SetAdminPassword(vdl::engine::tregconfig::ScrambleText("pää"));
    r.extra1.SetUseAdminPassword(true);
    auto b = BackupPageFields::From(r.backup);
    b.SetTimeOfDay(45000.25);  // a date with its time of day: 06:00
    b.CopyTo(r.backup);
    vdl::alarms::FailoverSettings f;
    f.on = true;
    f.partner = "127.0.0.2";
    f.port_text = "8801";
    vdl::alarms::WriteFailoverSettings(r.backup, f);
    const PreferencesValues v = PreferencesModel::Load(r.View(), false);
    EXPECT_EQ(v.admin_password, "pää");
    EXPECT_EQ(v.run_seconds, 6 * 3600);
    EXPECT_EQ(v.ping_port, "8801");
    EXPECT_EQ(v.remote_port, 9000);
    EXPECT_EQ(v.mc_rows, 3);
    EXPECT_EQ(v.mc_cols, 4);

    b = BackupPageFields::From(r.backup);
    b.SetTimeOfDay(0.25);  // only the time of day is stored back
    b.CopyTo(r.backup);
    const Records before = r;
    ASSERT_FALSE(PreferencesModel::Store(v, r.View()));
    EXPECT_TRUE(vdl::testing::BytesEqual(r.config.Bytes(), before.config.Bytes()));
    EXPECT_TRUE(vdl::testing::BytesEqual(r.extra1.Bytes(), before.extra1.Bytes()));
    EXPECT_TRUE(vdl::testing::BytesEqual(r.diskman.Bytes(), before.diskman.Bytes()));
    EXPECT_TRUE(vdl::testing::BytesEqual(r.rac.Bytes(), before.rac.Bytes()));
    EXPECT_TRUE(vdl::testing::BytesEqual(r.backup.Bytes(), before.backup.Bytes()));
    EXPECT_EQ(r.backup.bytes[832], 7);
    EXPECT_EQ(r.backup.bytes[851], 1);
}

TEST(PreferencesModel, EveryInvalidFieldKeepsTheDialogOpenAndChangesNoRecord) {
    struct Case {
        const char* control;
        std::function<void(PreferencesValues&)> spoil;
    };
    const Case cases[] = {
        {"sEdit2", [](auto& v) { v.day_of_month = "x1"; }},
        {"sEdit2", [](auto& v) { v.day_of_month = "0"; }},
        {"sEdit2", [](auto& v) { v.day_of_month = "32"; }},
        {"racpn", [](auto& v) { v.remote_port = -1; }},
        {"racpn", [](auto& v) { v.remote_port = 65536; }},
        {"iosport", [](auto& v) { v.ios_port = 70000; }},
        {"ospingport", [](auto& v) { v.ping_port = "88a"; }},
        {"ospingport", [](auto& v) { v.ping_port = "65536"; }},
        {"nmf", [](auto& v) { v.quiet_frames = 256; }},
        {"SpinEdit4", [](auto& v) { v.skip_frames = -1; }},
        {"racsn",
         [](auto& v) {
             v.allow_remote = true;
             v.system_name = "abcdefghijklmnopq";  // 17
         }},
        {"racsn",
         [](auto& v) {
             v.allow_remote = true;
             v.system_name = "";
         }},
    };
    for (const Case& c : cases) {
        Records r;
        PreferencesValues v = PreferencesModel::Load(r.View(), false);
        // Fields before the bad one would be stored first by a field-by-field store.
        v.tray_icon = true;
        v.smtp_server = "changed";
        v.backup_folder = "/changed";
        v.frame_pause = 99;
        c.spoil(v);
        const Records before = r;
        const auto problem = PreferencesModel::Store(v, r.View());
        ASSERT_TRUE(problem) << c.control;
        EXPECT_EQ(problem->control, c.control);
        EXPECT_TRUE(r == before) << c.control;
    }
}

TEST(PreferencesModel, DayOfMonthThatIsNoIntegerNamesTheText) {
    Records r;
    PreferencesValues v = PreferencesModel::Load(r.View(), false);
    v.day_of_month = "viides";
    EXPECT_EQ(PreferencesModel::Validate(v)->message, "'viides' ei ole käypä kokonaisluvun arvo");
    v.day_of_month = "31";
    v.ping_port = "";  // an empty ping port is allowed
    EXPECT_FALSE(PreferencesModel::Validate(v));
}

TEST(PreferencesModel, SystemNameCountsCharactersAndIsCutWithRemoteAccessOff) {
    Records r;
    PreferencesValues v = PreferencesModel::Load(r.View(), false);
    v.allow_remote = true;
    v.system_name = "äöåäöåäöåäöåäöåä";  // 16 characters, 32 bytes
    ASSERT_FALSE(PreferencesModel::Store(v, r.View()));
    EXPECT_EQ(PreferencesModel::Load(r.View(), false).system_name, v.system_name);

    const std::string seventeen = "abcdefghijklmnopq";
    v.system_name = seventeen;
    EXPECT_EQ(PreferencesModel::Validate(v)->message, vdl::ui::kSystemNameNeeded);
    v.allow_remote = false;
    ASSERT_FALSE(PreferencesModel::Store(v, r.View()));
    EXPECT_EQ(vdl::remote::tracsettingsrec::From(r.rac).racsn(), seventeen.substr(0, 16));
}

TEST(PreferencesModel, FieldsLandAtTheirOffsets) {
    Records r;
    r.backup.bytes.fill(0);
    r.rac.bytes.fill(0);
    PreferencesValues v = PreferencesModel::Load(r.View(), false);
    v.backup_on = true;
    v.backup_folder = "/var/b";
    v.make_subfolder = true;
    v.overwrite = true;
    v.period = 2;
    v.run_seconds = 12 * 3600;
    v.weekday = 6;
    v.day_of_month = "28";
    v.write_log = true;
    v.skip_frames = 2;
    v.skip_current = true;
    v.quiet_frames = 4;
    v.start_all = true;
    v.joystick = true;
    v.failover_on = true;
    v.ping_port = "";
    ASSERT_FALSE(PreferencesModel::Store(v, r.View()));
    using vdl::testing::F64Patch;
    using vdl::testing::I32Patch;
    using vdl::testing::TextPatch;
    const auto golden = vdl::testing::ImageOf(
        856, {{0, {1}},
              TextPatch(1, "/var/b"),
              {257, {1, 1}},
              I32Patch(260, 2),
              {264, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F}},  // 12:00
              I32Patch(272, 6),
              I32Patch(276, 28),
              {288, {1}},
              {312, {2, 1, 4, 1}},
              {319, {1}},
              {848, {1}}});
    EXPECT_TRUE(vdl::testing::BytesEqual(r.backup.Bytes(), golden));
}

}  // namespace
