/*
 * Checks how the settings store reads, writes and copies fixed-size binary records kept as
 * registry values. A read of the main records starts from their start values and lays the stored
 * bytes over them, while the owners' records are read over whatever the caller already holds. Raw
 * registry keys put values in place or look at them behind the store's back, so a fault shared by
 * its reading and writing cannot hide. The scramble tests cover the password text on its own and
 * then inside a record, and the copy tests move a fixed list of values from one registry root to
 * another.
 */
#include "engine/settings/tregconfig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp1252.h"
#include "platform/error.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::kSettingsKeyPath;
using vdl::engine::tconfigrec;
using vdl::engine::tdiskmanrec;
using vdl::engine::textra1rec;
using vdl::engine::textrarec;
using vdl::engine::tregconfig;
using vdl::platform::RegistryKey;
using vdl::platform::RegistryRead;
using vdl::platform::RegistryRoot;
using vdl::platform::VdlError;

class Tregconfig : public vdl::testing::TempHome {
  protected:
    // The last argument makes the key when it does not exist yet, so a mere call changes the
    // registry. Tests that need an absent key must do their work before calling this.
    RegistryKey Key(RegistryRoot root = RegistryRoot::User) {
        return RegistryKey(root, kSettingsKeyPath, true);
    }
    static std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t b) {
        return std::vector<std::uint8_t>(n, b);
    }
};

// With nothing stored, a read must still give complete records. Each kind has its own fallback:
// defaults for the configuration records, the home folder for the camera base folder, and all
// zeros for the plain images.
TEST_F(Tregconfig, EmptyRegistryGivesTheStartValues) {
    tregconfig store;
    tconfigrec config;
    config.bytes.fill(0xEE);  // whatever the caller held is replaced
    store.ReadConfig(config);
    EXPECT_EQ(config, tconfigrec::Defaults());
    EXPECT_EQ(config.ProxyPort(), 8080);
    EXPECT_TRUE(config.UseProxy());
    EXPECT_EQ(config.ProxyServer(), "");
    EXPECT_EQ(config.NoAutoTune(), 1);
    EXPECT_EQ(config.WindowWidth(), 640);
    EXPECT_EQ(config.WindowHeight(), 480);
    EXPECT_EQ(config.CpuTarget(), 44);

    textra1rec extra1;
    store.ReadExtra1(extra1);
    EXPECT_EQ(extra1.AviFrameRate(), 5);
    EXPECT_EQ(extra1.PrintRows(), 1);
    EXPECT_EQ(extra1.PrintColumns(), 1);
    EXPECT_EQ(extra1.MotionMinBrightness(), 0);
    // The read hands back 0 as it stands; the rule is a separate step that turns it into 6. A
    // caller that skips this step works with 0.
    vdl::engine::ApplyMotionMinBrightnessRule(extra1);
    EXPECT_EQ(extra1.MotionMinBrightness(), 6);

    tdiskmanrec diskman;
    store.ReadDiskman(diskman);
    EXPECT_EQ(diskman, tdiskmanrec::Defaults());
    EXPECT_EQ(diskman.ThumbWidth(), 160);
    EXPECT_EQ(diskman.ThumbHeight(), 120);
    EXPECT_TRUE(diskman.TrayIcon());

    textrarec extra;
    store.ReadExtra(extra);
    EXPECT_EQ(extra.CameraBaseFolder(), Home().string() + "/");
    EXPECT_EQ(extra.WindowState(), 0);

    vdl::engine::GalmsetImage galmset;
    // Filling with ones first shows that the read itself clears the image. An untouched image
    // would fail the comparison with the all-zero one.
    galmset.bytes.fill(1);
    store.ReadAlarmSettings(galmset);
    EXPECT_EQ(galmset, vdl::engine::GalmsetImage{});
    vdl::engine::DispWinsImage dispwins;
    dispwins.bytes.fill(1);
    store.ReadDisplayWindows(dispwins);
    EXPECT_EQ(dispwins, vdl::engine::DispWinsImage{});

    // Each read opens the key and closes it again, so the store is closed between calls. Opening
    // creates the key's folder even though no value is written, which the next two checks tell
    // apart.
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(fs::is_directory(UserRegistry() / "Software/Quillon/MiravellPro"));
    EXPECT_TRUE(Key().ValueNames().empty());  // reading writes nothing
}

// A stored value shorter than its record is taken as the record's beginning. Of CONFIG's 608
// bytes, 0 to 99 come from the registry and 100 to 607 keep their defaults; GALMSET takes 10
// stored bytes and is zero from byte 10 on.
TEST_F(Tregconfig, AShortValueOverwritesOnlyItsOwnBytes) {
    Key().WriteBinary("CONFIG", Filled(100, 0xAB));
    Key().WriteBinary("GALMSET", Filled(10, 0xCD));
    tregconfig store;
    tconfigrec config;
    store.ReadConfig(config);
    const auto defaults = tconfigrec::Defaults();
    for (std::size_t i = 0; i < 608; ++i) {
        ASSERT_EQ(config.bytes[i], i < 100 ? 0xAB : defaults.bytes[i]) << i;
    }
    vdl::engine::GalmsetImage galmset;
    store.ReadAlarmSettings(galmset);
    for (std::size_t i = 0; i < galmset.bytes.size(); ++i) {
        ASSERT_EQ(galmset.bytes[i], i < 10 ? 0xCD : 0) << i;
    }
}

TEST_F(Tregconfig, LongOrNonBinaryValuesAreIgnored) {
    // Each value one byte too long, far too long (a 700-byte CONFIG), or of the string type.
    const std::pair<const char*, std::size_t> values[] = {
        {"CONFIG", 608}, {"EXTRA", 264}, {"EXTRA1", 1560}, {"DISKMAN", 328}, {"RACSETTINGS", 1324}};
    // Variant 0 stores one byte too many (609 for CONFIG), variant 1 stores 92 too many (608 + 92
    // = 700), and variant 2 replaces the same names with strings. A value that is too long is
    // dropped whole, not cut to fit, so the records must equal their defaults.
    for (int variant = 0; variant < 3; ++variant) {
        auto key = Key();
        for (const auto& [name, size] : values) {
            if (variant == 2) {
                key.WriteString(name, std::string(20, 'Q'));
            } else {
                key.WriteBinary(name, Filled(size + (variant == 0 ? 1 : 92), 0x51));
            }
        }
        tregconfig store;
        tconfigrec config;
        store.ReadConfig(config);
        EXPECT_EQ(config, tconfigrec::Defaults()) << variant;
        textra1rec extra1;
        store.ReadExtra1(extra1);
        EXPECT_EQ(extra1, textra1rec::Defaults()) << variant;
        tdiskmanrec diskman;
        store.ReadDiskman(diskman);
        EXPECT_EQ(diskman, tdiskmanrec::Defaults()) << variant;
        textrarec extra;
        store.ReadExtra(extra);
        EXPECT_EQ(extra.CameraBaseFolder(), Home().string() + "/") << variant;
        vdl::engine::RacSettingsImage rac;
        store.ReadRacSettings(rac);
        EXPECT_EQ(rac, vdl::engine::RacSettingsImage{}) << variant;
    }
}

// Uses the machine root throughout, so that the last check can show that nothing went to the user
// root.
TEST_F(Tregconfig, WrittenRecordsReadBackWholeIncludingUnnamedBytes) {
    tregconfig store(RegistryRoot::Machine);
    auto config = tconfigrec::Defaults();
    config.SetProxyServer("proxy.local");
    config.bytes[600] = 0x5A;  // nothing names this byte; it must survive anyway
    store.WriteConfig(config);
    auto extra1 = textra1rec::Defaults();
    extra1.SetAdminPassword(tregconfig::ScrambleText("Salainen€ä"));
    // The caller scrambles the password; the store writes and reads the record's bytes as given.
    // That is why the record read back still holds the scrambled text and has to be unscrambled by
    // hand.
    store.WriteExtra1(extra1);
    tdiskmanrec diskman = tdiskmanrec::Defaults();
    diskman.SetThumbWidth(320);
    store.WriteDiskman(diskman);
    textrarec extra;
    extra.SetCameraBaseFolder("/data/kamerat/");
    extra.SetWindowState(2);
    store.WriteExtra(extra);
    vdl::engine::FtpSettingsImage ftp;
    ftp.bytes.fill(3);
    store.WriteFtpSettings(ftp);
    EXPECT_FALSE(store.IsOpen());

    tconfigrec config2;
    textra1rec extra1_2;
    tdiskmanrec diskman2;
    textrarec extra2;
    vdl::engine::FtpSettingsImage ftp2;
    store.ReadConfig(config2);
    store.ReadExtra1(extra1_2);
    store.ReadDiskman(diskman2);
    store.ReadExtra(extra2);
    store.ReadFtpSettings(ftp2);
    EXPECT_EQ(config2, config);
    EXPECT_EQ(extra1_2, extra1);
    EXPECT_EQ(diskman2, diskman);
    EXPECT_EQ(extra2, extra);
    EXPECT_EQ(ftp2, ftp);
    EXPECT_EQ(tregconfig::UnscrambleText(extra1_2.AdminPassword()), "Salainen€ä");
    EXPECT_EQ(extra1_2.AdminPassword(), tregconfig::ScrambleText("Salainen€ä"));
    // Reads the value without the store, to show that the registry holds exactly the record's
    // bytes in their order, with nothing added or cut.
    EXPECT_EQ(RegistryKey(RegistryRoot::Machine, kSettingsKeyPath, false).ReadBinary("CONFIG"),
              std::vector<std::uint8_t>(config.bytes.begin(), config.bytes.end()));
    EXPECT_FALSE(Key(RegistryRoot::User).ValueExists("CONFIG"));  // the store keeps its root
}

TEST_F(Tregconfig, AnEmptyBaseFolderBecomesTheProgramFolderCutToItsRoom) {
    // The two folder names alone make 302 characters with their slashes, so the path is longer
    // than the 255 that the record's folder text can hold, wherever the home folder lies.
    const std::string long_home = (Home() / std::string(200, 'h') / std::string(100, 'k')).string();
    fs::create_directories(long_home);
    setenv("VARDOLIN_HOME", long_home.c_str(), 1);
    tregconfig store;
    textrarec extra;
    extra.SetWindowState(1);
    store.WriteExtra(extra);  // stored with an empty folder
    // Only the empty folder is filled in by the read. The window state stored beside it must come
    // back as 1.
    store.ReadExtra(extra);
    EXPECT_EQ(extra.CameraBaseFolder(), long_home.substr(0, 255));
    EXPECT_EQ(extra.WindowState(), 1);

    // The same store sees the new home, so the folder is worked out at each read and not kept from
    // the time the store was made. The stored folder is still empty, because the earlier read did
    // not write its substitute back.
    setenv("VARDOLIN_HOME", (Home().string() + "/").c_str(), 1);  // no doubled "/"
    store.ReadExtra(extra);
    EXPECT_EQ(extra.CameraBaseFolder(), Home().string() + "/");
}

TEST_F(Tregconfig, AKeyThatCannotBeOpenedRaisesAndLeavesTheStoreClosed) {
    std::ofstream(Temp() / "plainfile") << "x";
    // A folder cannot be made beneath a regular file, so opening the key must fail, even when the
    // tests run with full rights.
    setenv("VARDOLIN_REGISTRY_USER", (Temp() / "plainfile" / "reg").c_str(), 1);
    tregconfig store;
    tconfigrec config;
    try {
        store.ReadConfig(config);
        FAIL() << "no error";
    } catch (const VdlError& e) {
        EXPECT_STREQ(e.what(), "Rekisteriavaimen avaus epäonnistui");
    }
    EXPECT_FALSE(store.IsOpen());
    EXPECT_THROW(store.WriteConfig(config), VdlError);
    EXPECT_FALSE(store.IsOpen());
}

// Here the key opens and only the write fails, because a directory stands where the value should
// go. The key must be closed on this path as well.
TEST_F(Tregconfig, AFailedWriteRaisesAndClosesTheKey) {
    fs::create_directories(Key().Folder() / "CONFIG");  // a sub-key in the value's place
    tregconfig store;
    EXPECT_THROW(store.WriteConfig(tconfigrec::Defaults()), VdlError);
    EXPECT_FALSE(store.IsOpen());
}

// Unlike the configuration records, these are not reset before the read. A missing value leaves
// the caller's 9s alone, and a stored value of 289 bytes replaces bytes 0 to 288 and leaves byte
// 289 as it was.
TEST_F(Tregconfig, OwnersRecordsReadOverWhatTheCallerHolds) {
    tregconfig store;
    vdl::engine::BackupSettingsImage backup;
    backup.bytes.fill(9);
    EXPECT_EQ(store.ReadBackupSettings(backup), RegistryRead::Missing);
    EXPECT_EQ(backup.bytes[855], 9);
    Key().WriteBinary("BACKUP_SETTINGS", Filled(289, 1));
    EXPECT_EQ(store.ReadBackupSettings(backup), RegistryRead::Ok);
    EXPECT_EQ(backup.bytes[288], 1);
    EXPECT_EQ(backup.bytes[289], 9);

    std::array<std::uint8_t, 24> motion{};
    motion[0] = 4;
    store.WriteValue("MOTIONSETTINGS", motion);
    std::array<std::uint8_t, 24> motion2{};
    EXPECT_EQ(store.ReadValueOver("MOTIONSETTINGS", motion2), RegistryRead::Ok);
    EXPECT_EQ(motion2, motion);
    std::array<std::uint8_t, 10> small{};
    // The stored value has 24 bytes and the buffer 10. The read reports failure and does not hand
    // over the first 10.
    EXPECT_EQ(store.ReadValueOver("MOTIONSETTINGS", small), RegistryRead::Failed);
}

TEST(TregconfigScramble, EveryByteAndTheEmptyTextRoundTrip) {
    EXPECT_EQ(tregconfig::ScrambleText(""), "");
    EXPECT_EQ(tregconfig::UnscrambleText(""), "");
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(tregconfig::UnscrambleBytes(tregconfig::ScrambleBytes(one)), one) << b;
        // The same byte as a text character (Windows-1252 read as UTF-8).
        const std::string text = vdl::platform::Cp1252ToUtf8(one);
        EXPECT_EQ(tregconfig::UnscrambleText(tregconfig::ScrambleText(text)), text) << b;
        all.push_back(static_cast<char>(b));
    }
    // Lengths 1 to 5 stop before, at and just after one full round of the four-step shift, where a
    // slip in the position count would show. The text of all 256 byte values includes NUL, so the
    // length must not be taken from a terminator.
    const std::string texts[] = {all,    "a",     "ab",           "abc",
                                 "abcd", "abcde", "Pääkäyttäjä€", std::string(255, '\xFF')};
    for (const auto& t : texts) {
        const auto s = tregconfig::ScrambleBytes(t);
        EXPECT_EQ(s.size(), t.size());
        EXPECT_EQ(tregconfig::UnscrambleBytes(s), t);
    }
    EXPECT_EQ(tregconfig::UnscrambleText(tregconfig::ScrambleText("Pääkäyttäjä€")), "Pääkäyttäjä€");
}

TEST(TregconfigScramble, ReversesThenShiftsByPositionWithoutAKey) {
    const std::string plain = "abcdefgh";
    const std::string s = tregconfig::ScrambleBytes(plain);
    EXPECT_NE(s, plain);
    // Equal characters at positions four apart (after reversal) scramble equally; neighbours
    // do not, so the shift really cycles with period four.
    const std::string same(8, 'x');
    const std::string t = tregconfig::ScrambleBytes(same);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(t[i], t[i + 4]);
    EXPECT_NE(t[0], t[1]);
    // The first scrambled byte comes from the last plain byte.
    EXPECT_EQ(tregconfig::ScrambleBytes("ab")[0], tregconfig::ScrambleBytes("zb")[0]);
    // Reversal puts the first plain byte last: "ab" is shifted as "ba" and "zb" as "bz" reversed,
    // so the two results share byte 0 and differ at byte 1.
    EXPECT_NE(tregconfig::ScrambleBytes("ab")[1], tregconfig::ScrambleBytes("zb")[1]);
}

TEST(TregconfigScramble, AStoredScrambledPasswordKeepsItsBytesInTheRecord) {
    // Every byte value, including ones that scramble to NUL or to undefined Windows-1252
    // positions, passes the record's text accessor unchanged.
    for (int b = 0; b < 256; ++b) {
        const std::string typed = vdl::platform::Cp1252ToUtf8(std::string(3, static_cast<char>(b)));
        textra1rec r;
        r.SetOperatorPassword(tregconfig::ScrambleText(typed));
        EXPECT_EQ(r.OperatorPassword(), tregconfig::ScrambleText(typed)) << b;
        EXPECT_EQ(tregconfig::UnscrambleText(r.OperatorPassword()), typed) << b;
        // The byte holds 3 for each value of b, the number of characters stored, even when the
        // scrambled text contains NULs or its UTF-8 form takes more than three bytes.
        EXPECT_EQ(r.bytes[1304], 3);
    }
}

// Each value gets its own size and fill, from 10 bytes of 1 to 80 bytes of 8, so a mixed-up,
// padded or cut copy shows. These are not the records' real sizes: the copy takes what is stored.
// The display windows, motion settings, the string and the sub-key are there to be left behind.
TEST_F(Tregconfig, CopyTakesExactlyTheListedValuesWithTheirStoredSizes) {
    auto from = Key(RegistryRoot::User);
    const char* copied[] = {"BACKUP_SETTINGS", "CONFIG",      "DISKMAN",     "EXTRA",
                            "EXTRA1",          "FTPSETTINGS", "RACSETTINGS", "GALMSET"};
    std::uint8_t b = 1;
    for (const char* name : copied) {
        from.WriteBinary(name, Filled(b * 10u, b));
        ++b;
    }
    from.WriteBinary("DISPWINS", Filled(6336, 1));
    from.WriteBinary("MOTIONSETTINGS", Filled(24, 1));
    from.WriteString("Other", "x");
    RegistryKey(RegistryRoot::User, std::string(kSettingsKeyPath) + "\\QuickBar", true)
        .WriteBinary("CAMBARDATA", Filled(4, 1));

    auto to = Key(RegistryRoot::Machine);
    to.WriteBinary("CONFIG", Filled(608, 0xFF));  // replaced by the copy

    EXPECT_TRUE(tregconfig::CopyRegistrySettings(RegistryRoot::User, RegistryRoot::Machine).empty());

    // The names come back sorted, so GALMSET stands before RACSETTINGS here although the list
    // above has them the other way round.
    EXPECT_EQ(to.ValueNames(),
              (std::vector<std::string>{"BACKUP_SETTINGS", "CONFIG", "DISKMAN", "EXTRA", "EXTRA1",
                                        "FTPSETTINGS", "GALMSET", "RACSETTINGS"}));
    b = 1;
    for (const char* name : copied) {
        EXPECT_EQ(to.ReadBinary(name), Filled(b * 10u, b)) << name;
        ++b;
    }
    EXPECT_TRUE(to.SubKeyNames().empty());
}

TEST_F(Tregconfig, CopySkipsValuesItCannotTakeAndNeedsTheSourceKey) {
    // Must run before any key is made under the user root, since the missing source key is what
    // makes the copy throw.
    EXPECT_THROW(tregconfig::CopyRegistrySettings(RegistryRoot::User, RegistryRoot::Machine),
                 VdlError);
    EXPECT_FALSE(fs::exists(MachineRegistry() / "Software"));  // nothing created on failure

    auto from = Key(RegistryRoot::User);
    from.WriteBinary("CONFIG", Filled(65001, 1));  // over the copy's limit
    from.WriteString("EXTRA", "not binary");
    // 65000 bytes is the largest size the copy takes; the 65001 of CONFIG is one too many.
    from.WriteBinary("DISKMAN", Filled(65000, 2));
    auto to = Key(RegistryRoot::Machine);
    fs::create_directory(to.Folder() / "EXTRA1");  // a value that cannot be written
    from.WriteBinary("EXTRA1", Filled(5, 3));
    // GALMSET comes after the values that fail, so its arrival shows that the copy goes on past a
    // value it has to skip.
    from.WriteBinary("GALMSET", Filled(5, 4));

    // The ones skipped are named, in the copy's order; values the source lacks are not.
    EXPECT_EQ(tregconfig::CopyRegistrySettings(RegistryRoot::User, RegistryRoot::Machine),
              (std::vector<std::string>{"CONFIG", "EXTRA", "EXTRA1"}));
    EXPECT_EQ(to.ValueNames(), (std::vector<std::string>{"DISKMAN", "GALMSET"}));
    EXPECT_EQ(to.ReadBinary("DISKMAN"), Filled(65000, 2));
}

}  // namespace
