#pragma once
// Temporary folders of the benchmarks: a fresh one under the system's temporary folder, and
// the station's home and user registry pointed into one.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vdl::bench {

// Makes <temp>/<name>-XXXXXX; a bench that cannot have one ends here.
inline std::filesystem::path MakeTempFolder(const std::string& name) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// A folder of MakeTempFolder, removed with all it holds when the object goes.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name) : path_(MakeTempFolder(name)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The station started from here on keeps its home (VARDOLIN_HOME) and user registry
// (VARDOLIN_REGISTRY_USER) in dir/home and dir/reg.
inline void StationHomeIn(const std::filesystem::path& dir) {
    setenv("VARDOLIN_HOME", (dir / "home").c_str(), 1);
    setenv("VARDOLIN_REGISTRY_USER", (dir / "reg").c_str(), 1);
}

}  // namespace vdl::bench
