/*
 * Checks how a folder of model files becomes a lookup table. The tests write raw records into a
 * temporary folder, load it and inspect the snapshot that results. A load publishes a whole new
 * table, so a snapshot has to be taken again after each one to see the change. Damaged files are
 * reported through a callback, while too many models make the load throw.
 */
#include "engine/models/cameramodels.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::CameraModels;
using vdl::engine::kTooManyModels;
using vdl::engine::tcameradefinition;
using vdl::platform::VdlError;

class CameraModelsTest : public ::testing::Test {
  protected:
    void WriteModel(const std::string& file, const std::string& type_name,
                    std::uint8_t preset_count = 0) {
        tcameradefinition m;
        m.SetTypeName(type_name);
        m.SetPresetCount(preset_count);
        // Plain writes: the saving path (with its fsync) has tests of its own, and 600 of
        // those would make this slow.
        std::ofstream out(dir.path() / file, std::ios::binary);
        // The stream closes when the function returns, so the file is complete before a test calls
        // Load.
        out.write(reinterpret_cast<const char*>(m.bytes.data()),
                  static_cast<std::streamsize>(m.bytes.size()));
    }
    // Takes a fresh snapshot per call and copies the names out, so the result outlives that
    // snapshot.
    std::vector<std::string> Loaded() const {
        const auto t = models.Snapshot();
        return {t->Names().begin(), t->Names().end()};
    }
    void Load() {
        models.Load(dir.path(), [this](const std::string& m) { errors.push_back(m); });
    }

    vdl::testing::TempDir dir;
    CameraModels models;
    std::vector<std::string> errors;
};

TEST_F(CameraModelsTest, ModelFilesAreFoundWhateverTheCaseOfTheExtension) {
    WriteModel("c.Cdf", "Vivotek IP7137");
    WriteModel("a.CDF", "AXIS 2100");
    WriteModel("B.cdf", "Äänikamera Pro");
    WriteModel("d.txt", "not a model");
    WriteModel("e.CDF.bak", "not a model");
    // A folder with a matching extension must be neither loaded nor reported as damaged.
    fs::create_directory(dir.path() / "f.CDF");
    Load();

    // The order follows the file names without regard to case (a, B, c), not the model names.
    // Lowercasing leaves the Ä alone.
    EXPECT_EQ(Loaded(),
              (std::vector<std::string>{"axis 2100", "Äänikamera pro", "vivotek ip7137"}));
    EXPECT_TRUE(errors.empty());
    const auto t = models.Snapshot();
    ASSERT_TRUE(t->IndexOf("axis 2100").has_value());
    EXPECT_EQ(*t->IndexOf("Axis 2100"), 0u);
    EXPECT_EQ(t->Model(0).TypeName(), "AXIS 2100");  // the table keeps the name as written
    // Comparing addresses shows that Find returns the table's own entry, so the pointer is good
    // only while a snapshot keeps the table alive.
    EXPECT_EQ(t->Find("VIVOTEK ip7137"), &t->Model(2));
    EXPECT_EQ(t->Find("Sony"), nullptr);
}

TEST_F(CameraModelsTest, ADamagedModelFileIsSkippedAndReported) {
    WriteModel("a.CDF", "A");
    WriteModel("c.CDF", "C");
    {
        // One byte short of a full record; the inner scope closes the file before the load.
        std::ofstream out(dir.path() / "b.CDF", std::ios::binary);
        out << std::string(tcameradefinition::kSize - 1, '\x01');
    }
    Load();

    EXPECT_EQ(Loaded(), (std::vector<std::string>{"a", "c"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("b.CDF"), std::string::npos) << errors[0];
}

TEST_F(CameraModelsTest, OfTwoModelsOfOneNameTheFirstInCaseInsensitiveOrderWins) {
    // Byte order would put "Zeta" before "alpha".
    WriteModel("Zeta.CDF", "Panasonic WV", 2);
    WriteModel("alpha.cdf", "panasonic wv", 1);
    Load();

    const auto t = models.Snapshot();
    // Both entries stay in the table; only the lookup by name picks the first, here the one with 1
    // preset.
    ASSERT_EQ(t->Count(), 2u);
    const auto* m = t->Find("PANASONIC WV");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->PresetCount(), 1);
}

TEST_F(CameraModelsTest, SixHundredModelsLoadAndTheSixHundredAndFirstIsRefused) {
    char name[32];
    for (int i = 0; i < 600; ++i) {
        // Zero padding makes file order equal number order, so m599 is the last of the 600.
        std::snprintf(name, sizeof name, "m%03d.CDF", i);
        WriteModel(name, name);
    }
    Load();
    EXPECT_EQ(models.Snapshot()->Count(), 600u);

    WriteModel("m600.CDF", "m600.CDF");
    try {
        Load();
        ADD_FAILURE() << "a 601st model was accepted";
    } catch (const VdlError& e) {
        EXPECT_EQ(e.what(), kTooManyModels);
    }
    // The refused load must leave the previous table published, without the extra model.
    const auto t = models.Snapshot();
    EXPECT_EQ(t->Count(), 600u);
    EXPECT_TRUE(t->IndexOf("m599.cdf").has_value());
    EXPECT_FALSE(t->IndexOf("m600.cdf").has_value());
}

TEST_F(CameraModelsTest, AReloadLeavesATableInUseAsItWas) {
    WriteModel("a.CDF", "A");
    Load();
    // Holding this snapshot keeps the old table alive across the reload.
    const auto before = models.Snapshot();

    fs::remove(dir.path() / "a.CDF");
    WriteModel("b.CDF", "B");
    Load();

    EXPECT_EQ(Loaded(), std::vector<std::string>{"b"});
    ASSERT_EQ(before->Count(), 1u);
    EXPECT_EQ(before->Model(0).TypeName(), "A");

    // A missing folder does not throw; it replaces the table with an empty one.
    models.Load(dir.path() / "missing");
    EXPECT_EQ(models.Snapshot()->Count(), 0u);
}

}  // namespace
