#pragma once
// A read-only file with 64-bit positions, as the recording readers use it. The file is opened
// sharing with everybody, so an hour file that a writer still appends to can be played; its
// size is asked afresh each time because it grows while it is read.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vdl::rec {

class TFileStreamx {
  public:
    // Throws VdlError "Et voi avata tiedostoa <name>" when the file cannot be opened.
    explicit TFileStreamx(const std::filesystem::path& path);
    ~TFileStreamx();
    TFileStreamx(const TFileStreamx&) = delete;
    TFileStreamx& operator=(const TFileStreamx&) = delete;

    // Reads up to buf.size() bytes at the position and moves past them. Returns the count:
    // short at the end of the file, 0 at the end and on a failure (never -1).
    std::size_t Read(std::span<std::uint8_t> buf);
    // Reads at an offset without moving the position; same results as Read.
    std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> buf) const;

    // origin 0: from the start, 1: from the position, 2: from the end. A result below 0 is
    // held at 0. Returns the new position.
    std::int64_t Seek64(std::int64_t offset, int origin);
    std::int64_t GetPosition64() const { return pos_; }
    void SetPosition64(std::int64_t pos) { Seek64(pos, 0); }
    std::int64_t GetSize64() const;

  private:
    int fd_ = -1;
    std::int64_t pos_ = 0;
};

// "Et voi avata tiedostoa <name>" / "Et voi luoda tiedostoa <name>".
std::string OpenErrorText(const std::filesystem::path& path);
std::string CreateErrorText(const std::filesystem::path& path);

}  // namespace vdl::rec
