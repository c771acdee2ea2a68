#pragma once
// The size of a recording file, read through the readers' shared file so a file a writer is
// appending to can be asked too.
#include <cstdint>
#include <filesystem>

#include "recordings/format/tfilestreamx.h"

namespace vdl::rec {

class tmjpgsizereader {
  public:
    // Throws VdlError "Et voi avata tiedostoa <name>".
    explicit tmjpgsizereader(const std::filesystem::path& name) : file_(name) {}
    std::int64_t GetSize() const { return file_.GetSize64(); }

  private:
    TFileStreamx file_;
};

}  // namespace vdl::rec
