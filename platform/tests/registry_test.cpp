/*
 * Tests a registry kept as a directory tree: a key is a folder under the user or machine root, and
 * a value is a file in it holding a magic, a type byte and the data. Root selection and path
 * splitting are checked first without opening a key; the later tests open keys in the folders of
 * the TempHome fixture, then write, read, list and delete. They also look at the file system
 * directly, to see what a call left behind and to plant damaged files the API would not write.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::platform::DeleteKey;
using vdl::platform::KeyExists;
using vdl::platform::RegistryKey;
using vdl::platform::RegistryRead;
using vdl::platform::RegistryRoot;
using vdl::platform::RegistryRootFolder;
using vdl::platform::RegistryValueType;
using vdl::platform::SplitKeyPath;
using vdl::platform::VdlError;

constexpr const char* kKey = "\\Software\\Quillon\\MiravellPro";

// Takes ints so that the lists in the tests need no casts. Values must lie in 0 to 255, as the
// cast keeps only the low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Bypasses RegistryKey, so the content must bring its own header. The temporary stream closes at
// the end of the statement, and the file is complete on return.
void WriteRawFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

// Sets or clears environment variables for one scope and puts them back afterwards.
class EnvGuard {
  public:
    // A null value removes the variable, which is a different case from setting it to an empty
    // string.
    void Set(const char* name, const char* value) {
        Save(name);
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Restores in reverse, so a variable set twice ends at its first saved value: going from A to
    // B to C saves A and B, then puts back B and finally A.
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
    }

  private:
    // Must run before the change. The value is copied into a string because a later setenv may
    // invalidate the pointer getenv returned, and had tells an unset variable from an empty one.
    void Save(const char* name) {
        const char* v = std::getenv(name);
        saved_.push_back({name, v != nullptr, v ? v : ""});
    }
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(RegistryRoots, EnvironmentChoosesTheFolders) {
    struct Case {
        const char* override_var;
        const char* xdg;
        const char* home;
        RegistryRoot root;
        const char* want;
    };
    // The user root comes from the override, then XDG_CONFIG_HOME, then HOME; an empty variable
    // counts as unset, so the third row falls through to /h/.config. The machine root has only its
    // override and a fixed default.
    const Case cases[] = {
        {"/r/user", "/x", "/h", RegistryRoot::User, "/r/user"},
        {nullptr, "/x", "/h", RegistryRoot::User, "/x/vardolin/registry"},
        {"", "", "/h", RegistryRoot::User, "/h/.config/vardolin/registry"},
        {"/r/machine", "/x", "/h", RegistryRoot::Machine, "/r/machine"},
        {nullptr, "/x", "/h", RegistryRoot::Machine, "/etc/vardolin/registry"},
    };
    for (const auto& c : cases) {
        // Constructed inside the loop so that each case starts from the original environment.
        EnvGuard env;
        env.Set(
            c.root == RegistryRoot::User ? "VARDOLIN_REGISTRY_USER" : "VARDOLIN_REGISTRY_MACHINE",
            c.override_var);
        env.Set("XDG_CONFIG_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(RegistryRootFolder(c.root), fs::path(c.want)) << c.want;
    }
}

TEST(RegistryKeyPath, SplitsAndRefusesPathsThatLeaveTheRoot) {
    using Parts = std::vector<std::string>;
    // Both separators are accepted, and a single leading one is dropped. A path without components
    // gives an empty list, which is not the same as a refusal.
    EXPECT_EQ(SplitKeyPath("\\Software\\Quillon\\MiravellPro"),
              (Parts{"Software", "Quillon", "MiravellPro"}));
    EXPECT_EQ(SplitKeyPath("Software/Quillon"), (Parts{"Software", "Quillon"}));
    EXPECT_EQ(SplitKeyPath(""), Parts{});
    EXPECT_EQ(SplitKeyPath("\\"), Parts{});
    // Dots matter only when they make up the whole component, so ..b and c. are ordinary names.
    EXPECT_EQ(SplitKeyPath("a\\..b\\c."), (Parts{"a", "..b", "c."}));

    // The explicit length keeps the embedded NUL; built from the literal alone, the string would
    // end after b.
    const std::string with_nul("a\\b\0c", 5);
    // Refused are components that are . or .., empty components from doubled or trailing
    // separators, an embedded NUL, and a name of 256 characters, one more than common file systems
    // allow.
    const std::string refused[] = {
        "..",   "\\..",   "a\\..\\..\\etc",     "a\\.\\b", "a\\\\b", "\\\\server\\x", "a\\",
        "a//b", with_nul, std::string(256, 'k')};
    for (const auto& p : refused) EXPECT_FALSE(SplitKeyPath(p).has_value()) << p;
}

class Registry : public vdl::testing::TempHome {};

TEST_F(Registry, OpeningCreatesTheKeyOnlyWhenAsked) {
    EXPECT_FALSE(KeyExists(RegistryRoot::User, kKey));
    // Written as try and catch because the message is compared as well as the type.
    try {
        RegistryKey k(RegistryRoot::User, kKey, false);
        FAIL() << "a missing key opened without create";
    } catch (const VdlError& e) {
        EXPECT_STREQ(e.what(), "Rekisteriavaimen avaus epäonnistui");
    }
    RegistryKey k(RegistryRoot::User, kKey, true);
    EXPECT_EQ(k.Folder(), UserRegistry() / "Software/Quillon/MiravellPro");
    EXPECT_TRUE(fs::is_directory(k.Folder()));
    EXPECT_TRUE(KeyExists(RegistryRoot::User, "Software/Quillon/MiravellPro"));
    EXPECT_FALSE(KeyExists(RegistryRoot::Machine, kKey));
    EXPECT_NO_THROW(RegistryKey(RegistryRoot::User, kKey, false));
}

TEST_F(Registry, EscapingKeyPathsAreRefusedAndCreateNothingOutside) {
    for (const char* p : {"..\\outside", "a\\..\\..\\outside", "\\..", "a\\\\b"}) {
        EXPECT_THROW(RegistryKey(RegistryRoot::User, p, true), VdlError) << p;
        EXPECT_THROW(DeleteKey(RegistryRoot::User, p), VdlError) << p;
    }
    // Taken literally, ..\outside and a\..\..\outside would both land here, next to the root
    // folder.
    EXPECT_FALSE(fs::exists(UserRegistry().parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(Temp() / "outside"));
}

TEST_F(Registry, BinaryAndStringValuesRoundTripAndKeepTheirType) {
    RegistryKey k(RegistryRoot::User, kKey, true);
    // Zero bytes at both ends show that the data is not treated as a terminated string.
    const auto data = Bytes({0, 1, 2, 255, 0});
    k.WriteBinary("CONFIG", data);
    k.WriteString("Name", "Kamera ääni");
    k.WriteBinary("EMPTY", {});

    EXPECT_EQ(k.ReadBinary("CONFIG"), data);
    EXPECT_EQ(k.ReadString("Name"), "Kamera ääni");
    // A stored empty value reads as an empty vector, whereas a missing one reads as no value.
    EXPECT_EQ(k.ReadBinary("EMPTY"), std::vector<std::uint8_t>{});
    EXPECT_EQ(k.ValueType("CONFIG"), RegistryValueType::Binary);
    EXPECT_EQ(k.ValueType("Name"), RegistryValueType::String);
    // The wrong type reads as nothing.
    EXPECT_FALSE(k.ReadString("CONFIG").has_value());
    EXPECT_FALSE(k.ReadBinary("Name").has_value());
    EXPECT_FALSE(k.ReadBinary("MISSING").has_value());

    // The file layout: magic, type byte, data.
    std::ifstream f(k.Folder() / "CONFIG", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(f)), {});
    // Ten bytes: four of magic, type 3 for binary, and the five data bytes. The length is given
    // because the data contains NULs.
    EXPECT_EQ(raw, std::string("VREG\x03\x00\x01\x02\xff\x00", 10));

    k.WriteBinary("CONFIG", Bytes({9}));
    EXPECT_EQ(k.ReadBinary("CONFIG"), Bytes({9}));
    EXPECT_EQ(k.ReadBinary("CONFIG", 0), std::nullopt);  // longer than the caller allows
}

TEST_F(Registry, ReadIntoOverwritesOnlyTheStoredBytesAndFailsWithoutTouching) {
    RegistryKey k(RegistryRoot::User, kKey, true);
    k.WriteBinary("SHORT", Bytes({1, 2}));
    k.WriteBinary("EXACT", Bytes({1, 2, 3, 4}));
    k.WriteBinary("LONG", Bytes({1, 2, 3, 4, 5}));
    k.WriteString("TEXT", "ab");
    // Each planted file has one defect: swapped letters in the magic, type byte 7, or three bytes
    // where the header alone needs five.
    WriteRawFile(k.Folder() / "BADMAGIC", std::string("VRGE\x03\x01\x02", 7));
    WriteRawFile(k.Folder() / "BADTYPE", std::string("VREG\x07\x01\x02", 7));
    WriteRawFile(k.Folder() / "TRUNCATED", "VRE");
    fs::create_directory(k.Folder() / "SUBKEY");

    struct Case {
        const char* name;
        RegistryRead result;
        std::vector<std::uint8_t> want;
    };
    // A short value replaces only its own bytes, so SHORT gives 1, 2, 7, 7. Five bytes for a
    // four-byte destination fail as a whole instead of being cut. A sub-key and the name .. count
    // as missing, not as failed.
    const Case cases[] = {
        {"SHORT", RegistryRead::Ok, Bytes({1, 2, 7, 7})},
        {"EXACT", RegistryRead::Ok, Bytes({1, 2, 3, 4})},
        {"LONG", RegistryRead::Failed, Bytes({7, 7, 7, 7})},
        {"TEXT", RegistryRead::Failed, Bytes({7, 7, 7, 7})},
        {"BADMAGIC", RegistryRead::Failed, Bytes({7, 7, 7, 7})},
        {"BADTYPE", RegistryRead::Failed, Bytes({7, 7, 7, 7})},
        {"TRUNCATED", RegistryRead::Failed, Bytes({7, 7, 7, 7})},
        {"MISSING", RegistryRead::Missing, Bytes({7, 7, 7, 7})},
        {"SUBKEY", RegistryRead::Missing, Bytes({7, 7, 7, 7})},
        {"..", RegistryRead::Missing, Bytes({7, 7, 7, 7})},
    };
    for (const auto& c : cases) {
        // Filled with 7 so that any byte the read touched shows up.
        std::vector<std::uint8_t> dest(4, 7);
        EXPECT_EQ(k.ReadBinaryInto(c.name, dest), c.result) << c.name;
        EXPECT_EQ(dest, c.want) << c.name;
    }
}

TEST_F(Registry, UnsafeValueNamesAreRefused) {
    RegistryKey k(RegistryRoot::User, "Software", true);
    // The .vreg- prefix is refused as a value name; a file that carries it is also left out of
    // ValueNames, as the listing test shows.
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   "../escape",
                                   "a/b",
                                   ".vreg-x",
                                   std::string("a\0b", 3),
                                   std::string(256, 'v')};
    // Writing under such a name throws, while reading, testing and deleting simply report that
    // nothing is there.
    for (const auto& name : refused) {
        EXPECT_THROW(k.WriteBinary(name, Bytes({1})), VdlError) << name;
        EXPECT_THROW(k.WriteString(name, "x"), VdlError) << name;
        EXPECT_FALSE(k.ReadBinary(name).has_value()) << name;
        EXPECT_FALSE(k.ValueExists(name)) << name;
        EXPECT_FALSE(k.DeleteValue(name)) << name;
    }
    // From the key Software, ../escape would resolve to this path.
    EXPECT_FALSE(fs::exists(UserRegistry() / "escape"));
    EXPECT_TRUE(k.ValueNames().empty());
}

TEST_F(Registry, WritesLeaveNoTemporaryFilesAndAFailedWriteKeepsTheOldValue) {
    RegistryKey k(RegistryRoot::User, kKey, true);
    // The last pass writes 608 bytes of 4, which is what must be read back below.
    for (int i = 0; i < 5; ++i) k.WriteBinary("CONFIG", std::vector<std::uint8_t>(608, i));
    k.WriteString("S", "x");

    // A sub-key of the same name makes the rename fail.
    fs::create_directory(k.Folder() / "BLOCKED");
    EXPECT_THROW(k.WriteBinary("BLOCKED", Bytes({1})), VdlError);

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(k.Folder())) {
        files.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order. The exact comparison also proves that the failed
    // write to BLOCKED left no temporary file.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"BLOCKED", "CONFIG", "S"}));
    EXPECT_EQ(k.ReadBinary("CONFIG"), std::vector<std::uint8_t>(608, 4));
    // Masked to the permission bits, the mode must be exactly 0600.
    EXPECT_EQ(fs::status(k.Folder() / "CONFIG").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Registry, ListsValuesAndSubKeysSeparately) {
    RegistryKey k(RegistryRoot::Machine, kKey, true);
    k.WriteBinary("GALMSET", Bytes({1}));
    k.WriteBinary("CONFIG", Bytes({1}));
    k.WriteString("Alpha", "x");
    // The constructor creates the folder, so the unnamed object may go at once; the key stays on
    // disk.
    RegistryKey(RegistryRoot::Machine, std::string(kKey) + "\\QuickBar", true);
    RegistryKey(RegistryRoot::Machine, std::string(kKey) + "\\Cams", true);
    WriteRawFile(k.Folder() / ".vreg-leftover", "VREG\x03");

    // The names come back sorted, not in the order they were written.
    EXPECT_EQ(k.ValueNames(), (std::vector<std::string>{"Alpha", "CONFIG", "GALMSET"}));
    EXPECT_EQ(k.SubKeyNames(), (std::vector<std::string>{"Cams", "QuickBar"}));
    EXPECT_TRUE(k.ValueExists("CONFIG"));
    EXPECT_FALSE(k.ValueExists("QuickBar"));

    EXPECT_TRUE(k.DeleteValue("CONFIG"));
    EXPECT_FALSE(k.DeleteValue("CONFIG"));
    EXPECT_FALSE(k.DeleteValue("QuickBar"));  // a sub-key is not a value
    EXPECT_EQ(k.ValueNames(), (std::vector<std::string>{"Alpha", "GALMSET"}));
    EXPECT_TRUE(fs::is_directory(k.Folder() / "QuickBar"));
}

TEST_F(Registry, DeleteKeyRemovesTheWholeTreeButNeverTheRoot) {
    RegistryKey(RegistryRoot::User, std::string(kKey) + "\\QuickBar", true)
        .WriteBinary("X", Bytes({1}));
    RegistryKey(RegistryRoot::User, "\\Software\\Other", true);

    // Deleting the parent also takes MiravellPro, its QuickBar sub-key and the value X inside
    // that. Deleting it again returns false instead of throwing.
    EXPECT_TRUE(DeleteKey(RegistryRoot::User, "\\Software\\Quillon"));
    EXPECT_FALSE(KeyExists(RegistryRoot::User, kKey));
    EXPECT_TRUE(KeyExists(RegistryRoot::User, "\\Software\\Other"));
    EXPECT_FALSE(DeleteKey(RegistryRoot::User, "\\Software\\Quillon"));
    // Both spellings split into no components and so name the root itself, which is refused with
    // an error.
    EXPECT_THROW(DeleteKey(RegistryRoot::User, "\\"), VdlError);
    EXPECT_THROW(DeleteKey(RegistryRoot::User, ""), VdlError);
    EXPECT_TRUE(fs::is_directory(UserRegistry()));
}

}  // namespace
