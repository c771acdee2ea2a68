#pragma once
// A fresh program folder and fresh registry roots for one test: sets VARDOLIN_HOME,
// VARDOLIN_REGISTRY_USER and VARDOLIN_REGISTRY_MACHINE to new temporary folders and removes
// them afterwards, restoring the variables and the working folder (a station moves into its
// camera folder), so the next test of the process starts where this one did.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vdl::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class TempHome : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Home() const { return dir_.path() / "home"; }
    std::filesystem::path UserRegistry() const { return dir_.path() / "reg-user"; }
    std::filesystem::path MachineRegistry() const { return dir_.path() / "reg-machine"; }
    std::filesystem::path Temp() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string saved_[3];
    bool had_[3] = {false, false, false};
    std::filesystem::path saved_cwd_;
};

}  // namespace vdl::testing
