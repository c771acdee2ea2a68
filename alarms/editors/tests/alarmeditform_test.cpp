// The alarm editor's and the FTP dialog's checks and storing, without widgets.
#include "alarms/editors/alarmeditform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "alarms/editors/fieldcheck.h"
#include "alarms/editors/ftpsettingsform.h"

namespace {

using namespace vdl::alarms;

// A form that passes every check, to spoil one field at a time.
AlarmEditForm Valid() {
    AlarmEditForm f;
    f.sendmail = f.playsound = f.callhttp = f.runprog = true;
    f.emailaddr = "a@example.com";
    f.wavname = "/usr/share/sounds/hälytys.wav";
    f.httpreq = "127.0.0.1/alarm?cam=%CAMNUM%";
    f.progname = "/usr/local/bin/hälytä";
    return f;
}

// Every refusal names its message and the field to focus, in the station's order; with
// use-global checked only what cannot be stored safely is still refused.
TEST(AlarmEditForm, RefusalsNameTheFieldAndTheMessage) {
    struct Row {
        const char* what;
        std::function<void(AlarmEditForm&)> spoil;
        std::string message, field;
        bool refused_with_useglobal;
    };
    const std::string long256(256, 'a');
    const Row rows[] = {
        {"mail without address", [](auto& f) { f.emailaddr.clear(); }, kNeedMailAddress,
         "emailaddr", false},
        {"mail and sound missing: mail first",
         [](auto& f) {
             f.emailaddr.clear();
             f.wavname.clear();
         },
         kNeedMailAddress, "emailaddr", false},
        {"sound without file", [](auto& f) { f.wavname.clear(); }, kNeedWavFile, "wavname", false},
        {"http without address", [](auto& f) { f.httpreq.clear(); }, kNeedWebAddress, "httpreq",
         false},
        {"program without name", [](auto& f) { f.progname.clear(); }, kNeedProgram, "progname",
         false},
        {"sound file of 124", [](auto& f) { f.wavname = std::string(124, 'w'); },
         "Teksti on liian pitkä: enintään 123 merkkiä", "wavname", true},
        {"subject of 256", [&](auto& f) { f.subjedit = long256; },
         "Teksti on liian pitkä: enintään 255 merkkiä", "subjedit", true},
        {"address outside the code page", [](auto& f) { f.emailaddr = "łukasz@example.com"; },
         kTextBadCharacter, "emailaddr", true},
        {"program path with an emoji", [](auto& f) { f.progname = "/bin/\xF0\x9F\x94\x94"; },
         kTextBadCharacter, "progname", true},
        {"mail count 0", [](auto& f) { f.emailnum = 0; }, "Arvon on oltava välillä 1 - 20",
         "emailnum", true},
        {"mail count 21", [](auto& f) { f.emailnum = 21; }, "Arvon on oltava välillä 1 - 20",
         "emailnum", true},
        {"pause 99", [](auto& f) { f.emaildelay = 99; }, "Arvon on oltava välillä 100 - 20000",
         "emaildelay", true},
        {"rate 1441", [](auto& f) { f.maxalmrate = 1441; }, "Arvon on oltava välillä 0 - 1440",
         "maxalmrate", true},
        {"filter 61", [](auto& f) { f.filtersecs = 61; }, "Arvon on oltava välillä 1 - 60",
         "filtersecs", true},
    };
    EXPECT_FALSE(CheckAlarmForm(Valid()).has_value());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AlarmEditForm f = Valid();
        row.spoil(f);
        const auto refusal = CheckAlarmForm(f);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, row.message);
        EXPECT_EQ(refusal->field, row.field);
        f.useglobal = true;
        EXPECT_EQ(CheckAlarmForm(f).has_value(), row.refused_with_useglobal);
    }
}

// Filling and storing: the inverted motion byte, the rate's sign as its unit, the default
// subject, numbers shown inside the editor's ranges; bytes without a control stay.
TEST(AlarmEditForm, FillAndStoreRoundTrip) {
    talarmsettingsrec rec;
    rec.SetNoMotionAlarm(true);
    rec.SetMaxAlarmRate(-30);
    rec.SetMailPictureCount(0);
    rec.SetFilterSeconds(500);
    rec.Bytes()[300] = 0x5A;  // inside the recipients' field, past its text: untouched
    AlarmEditForm f = FillAlarmForm(rec, true);
    EXPECT_TRUE(f.useglobal);
    EXPECT_FALSE(f.alarmonmot);
    EXPECT_EQ(f.maxalmrate, 30);
    EXPECT_EQ(f.ComboBox1, RateUnit::Seconds);
    EXPECT_EQ(f.subjedit, talarmsettingsrec::kDefaultSubject);
    EXPECT_EQ(f.emailnum, 1);
    EXPECT_EQ(f.filtersecs, 60);

    f.alarmonmot = true;
    f.maxalmrate = 45;
    f.ComboBox1 = RateUnit::Minutes;
    StoreAlarmForm(f, rec);
    EXPECT_FALSE(rec.NoMotionAlarm());
    EXPECT_EQ(rec.Bytes()[129], 0);
    EXPECT_EQ(rec.MaxAlarmRate(), 45);
    EXPECT_EQ(rec.MailSubject(), talarmsettingsrec::kDefaultSubject);
    EXPECT_EQ(rec.Bytes()[300], 0x5A);
    f.alarmonmot = false;
    f.ComboBox1 = RateUnit::Seconds;
    StoreAlarmForm(f, rec);
    EXPECT_EQ(rec.Bytes()[129], 1);
    EXPECT_EQ(rec.MaxAlarmRate(), -45);
}

// "Kopioi yleiset asetukset...": the global actions, texts, filter and rate; the home page,
// the two conditions, the mail count, pause and subject stay.
TEST(AlarmEditForm, CopyGlobalLeavesTheCamerasOwnFields) {
    talarmsettingsrec global;
    global.SetMaxAlarmRate(-20);
    global.SetSendMail(true);
    global.SetMailRecipients("yleinen@example.com");
    global.SetOpenHomePage(true);
    global.SetMailSubject("yleinen aihe");
    global.SetMailPictureCount(9);
    global.SetFilterSeconds(12);
    AlarmEditForm f;
    f.subjedit = "oma aihe";
    f.emailnum = 3;
    f.alarmonlost = true;
    CopyGlobalIntoForm(global, f);
    EXPECT_EQ(f.maxalmrate, 20);
    EXPECT_EQ(f.ComboBox1, RateUnit::Seconds);
    EXPECT_TRUE(f.sendmail);
    EXPECT_EQ(f.emailaddr, "yleinen@example.com");
    EXPECT_EQ(f.filtersecs, 12);
    EXPECT_FALSE(f.homepage);
    EXPECT_EQ(f.subjedit, "oma aihe");
    EXPECT_EQ(f.emailnum, 3);
    EXPECT_TRUE(f.alarmonlost);

    ClearAlarmChecks(f);
    EXPECT_FALSE(f.sendmail || f.alarmonmot || f.alarmonlost);
    EXPECT_EQ(f.emailaddr, "yleinen@example.com");
}

// The FTP dialog keeps the password as typed and refuses what the record cannot hold.
TEST(FtpSettingsForm, PasswordAsTypedAndRefusals) {
    vdl::engine::FtpSettingsRecord rec;
    rec.Bytes()[1500] = 7;  // unused tail
    FtpSettingsForm f;
    f.rh = "127.0.0.1:2121";
    f.p = " Salainen:ä€ ";
    f.pm = true;
    ASSERT_FALSE(CheckFtpForm(f).has_value());
    StoreFtpForm(f, rec);
    EXPECT_EQ(rec.Password(), " Salainen:ä€ ");
    EXPECT_EQ(rec.Server(), "127.0.0.1:2121");
    EXPECT_TRUE(rec.Passive());
    EXPECT_EQ(rec.Bytes()[1500], 7);
    EXPECT_EQ(FillFtpForm(rec).p, f.p);

    f.p = "пароль";
    auto refusal = CheckFtpForm(f);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, "p");
    f.p.clear();
    f.arp = std::string(256, 'x');
    refusal = CheckFtpForm(f);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, "arp");
}

}  // namespace
