/*
 * Checks how camera models are stored as files: the file name made from the type name, the refusal
 * of names that cannot be used, and the writing and reading of whole records. The name tests touch
 * no disk; the others write to a temporary folder. Reading reports a bad file through an error
 * text, while an unusable name or a failed write throws VdlError. A failed write must leave the
 * earlier file as it was.
 */
#include "engine/models/modelfile.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::kModelNameMissing;
using vdl::engine::kModelNameUnusable;
using vdl::engine::ModelFileName;
using vdl::engine::ModelSavePath;
using vdl::engine::ReadModelFile;
using vdl::engine::tcameradefinition;
using vdl::engine::WriteModelFile;
using vdl::platform::VdlError;

// Reads in binary mode up to the end; a file that cannot be opened gives an empty vector.
std::vector<char> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A model with every byte in use, the unnamed one and high Windows-1252 bytes included.
tcameradefinition Patterned() {
    tcameradefinition m;
    // The step of 7 is odd, so any 256 bytes in a row hold every value once: 3, 10, 17 and so on,
    // with index 37 wrapping from 262 to 6. A shifted or lost byte therefore shows.
    for (std::size_t i = 0; i < m.bytes.size(); ++i)
        m.bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    // Comes after the loop, which would otherwise overwrite the name.
    m.SetTypeName("Äänikamera");
    return m;
}

TEST(modelfile, SaveNameDropsSpacesCommasAndDots) {
    // The extension is added after the dots are dropped, so "v.2" becomes "v2" while ".CDF" keeps
    // its dot. A name with nothing left gives an empty result, not a bare ".CDF".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Axis 2100, v.2", "Axis2100v2.CDF"},
        {"Panasonic WV-NS202", "PanasonicWV-NS202.CDF"},
        {"Äänikamera", "Äänikamera.CDF"},
        {"...", ""},
        {" , . ", ""},
        {"", ""},
    };
    for (const auto& [type_name, file] : cases) EXPECT_EQ(ModelFileName(type_name), file);
}

TEST(modelfile, SavePathStaysInTheModelsFolder) {
    const fs::path folder = "/models";
    EXPECT_EQ(ModelSavePath(folder, "Axis 2100, v.2"), folder / "Axis2100v2.CDF");

    // An empty name and " .," have nothing left after dropping and count as missing. Path
    // separators and control characters make a name unusable. The explicit length 3 keeps the zero
    // byte inside the string, which would otherwise end at "a".
    const std::vector<std::pair<std::string, std::string_view>> refused = {
        {"", kModelNameMissing},
        {" .,", kModelNameMissing},
        {"../../etc/passwd", kModelNameUnusable},
        {"/etc/cron.d/x", kModelNameUnusable},
        {"..\\..\\x", kModelNameUnusable},
        {std::string("a\0b", 3), kModelNameUnusable},
        {"a\nb", kModelNameUnusable},
    };
    for (const auto& [type_name, message] : refused) {
        try {
            const fs::path p = ModelSavePath(folder, type_name);
            // Reached only when no exception came, which is itself the failure.
            ADD_FAILURE() << "accepted " << p;
        } catch (const VdlError& e) {
            EXPECT_EQ(e.what(), message) << type_name;
        }
    }
}

class ModelFileTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder; the
    // directory listing in the last test relies on that.
    vdl::testing::TempDir dir;
};

TEST_F(ModelFileTest, ASavedModelReadsBackByteForByte) {
    const tcameradefinition m = Patterned();
    const fs::path p = dir.path() / "Aanikamera.CDF";
    WriteModelFile(p, m);
    EXPECT_EQ(fs::file_size(p), tcameradefinition::kSize);
    const auto read = ReadModelFile(p);
    ASSERT_TRUE(read.model.has_value()) << read.error;
    EXPECT_EQ(read.model->bytes, m.bytes);
    EXPECT_EQ(read.model->TypeName(), "Äänikamera");
}

TEST_F(ModelFileTest, OnlyAWholeRecordIsAModel) {
    const tcameradefinition m = Patterned();
    std::vector<char> whole(m.bytes.begin(), m.bytes.end());

    const fs::path shorter = dir.path() / "short.CDF";
    // One byte less than a record is enough to be refused, with the file's name in the error.
    WriteBytes(shorter, std::vector<char>(whole.begin(), whole.end() - 1));
    auto read = ReadModelFile(shorter);
    EXPECT_FALSE(read.model.has_value());
    EXPECT_NE(read.error.find("short.CDF"), std::string::npos) << read.error;

    const fs::path longer = dir.path() / "long.CDF";
    std::vector<char> tail = whole;
    // Bytes after the record are ignored: the model read back equals the one in front of the 500
    // extra bytes.
    tail.insert(tail.end(), 500, 'x');
    WriteBytes(longer, tail);
    read = ReadModelFile(longer);
    ASSERT_TRUE(read.model.has_value()) << read.error;
    EXPECT_EQ(read.model->bytes, m.bytes);

    // A path that is absent and one that is a folder both end as an error text, not as an
    // exception.
    for (const fs::path& bad : {dir.path() / "missing.CDF", dir.path()}) {
        read = ReadModelFile(bad);
        EXPECT_FALSE(read.model.has_value()) << bad;
        EXPECT_FALSE(read.error.empty()) << bad;
    }
}

TEST_F(ModelFileTest, AFailedSaveLeavesTheOldModelWhole) {
    const fs::path p = dir.path() / "Axis.CDF";
    tcameradefinition old;
    old.SetTypeName("Axis");
    // Written before the limit is lowered, so there is a good file to lose.
    WriteModelFile(p, old);
    const auto before = FileBytes(p);

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of a signal
    rlimit small = limit;
    // Only the soft limit changes. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 1000;  // the new model is cut off after 1,000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only noted here and checked later, so that the limit is restored first.
    bool threw = false;
    try {
        WriteModelFile(p, Patterned());
    } catch (const VdlError&) {
        threw = true;
    }
    // The limit and the signal handler hold for the whole process, so both go back before the
    // checks; later tests and any output to a file would otherwise fail beyond 1,000 bytes.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(FileBytes(p), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Axis.CDF"});  // no temporary left behind
}

}  // namespace
