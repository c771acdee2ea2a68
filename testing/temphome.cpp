/*
 * Makes a uniquely named temporary folder and points three environment variables at subfolders of
 * it for one test. The folder is a member of the fixture, so it goes only after TearDown has run.
 */
#include "testing/temphome.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace vdl::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so it needs a writable string.
    std::string tmpl = (fs::temp_directory_path() / "vdltest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {
constexpr const char* kVars[3] = {"VARDOLIN_HOME", "VARDOLIN_REGISTRY_USER",
                                  "VARDOLIN_REGISTRY_MACHINE"};
}

void TempHome::SetUp() {
    saved_cwd_ = fs::current_path();
    const fs::path values[3] = {Home(), UserRegistry(), MachineRegistry()};
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(kVars[i])) {
            had_[i] = true;
            saved_[i] = v;
        }
        fs::create_directories(values[i]);
        setenv(kVars[i], values[i].c_str(), 1);
    }
}

void TempHome::TearDown() {
    for (int i = 0; i < 3; ++i) {
        if (had_[i]) {
            setenv(kVars[i], saved_[i].c_str(), 1);
        } else {
            unsetenv(kVars[i]);
        }
    }
    std::error_code ec;
    // Leave the temporary folder before dir_ removes it; with ec a vanished old folder does not
    // throw.
    fs::current_path(saved_cwd_, ec);
}

}  // namespace vdl::testing
