#pragma once
// The packets a camera sent since its last key frame, in the records of the encoded-video hour
// file exactly as the hour-file writer lays them out (tmjpgwriter_ffmpeg::AppendRecord), kept
// while the camera is not recording so that a recording starts at a key frame.
//
// A camera that never sends a key frame (or one whose group of pictures is huge) would grow
// the buffer without end, so it is capped: a packet that would take it past the cap empties
// it, and nothing more is kept until the next key frame, since packets without their key
// frame decode to nothing.
//
// One thread only (the getter's decoder thread of the camera).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vdl::engine {

class trawframesbuffer {
  public:
    static constexpr std::size_t kDefaultCap = 64 * 1024 * 1024;

    explicit trawframesbuffer(std::size_t cap = kDefaultCap) : cap_(cap) {}

    // datetime: the packet's time (days since 1899-12-30, local time).
    void AddFrame(std::span<const std::uint8_t> packet, bool is_key, double datetime);
    void Clear();
    // The whole content; the buffer keeps it.
    std::vector<std::uint8_t> GetAll() const { return data_; }
    // The content, leaving the buffer empty (the flush into a recording).
    std::vector<std::uint8_t> TakeAll();
    std::size_t Size() const { return data_.size(); }
    // True after an overflow until the next key frame.
    bool WaitingForKey() const { return waiting_for_key_; }

  private:
    std::size_t cap_;
    std::vector<std::uint8_t> data_;
    bool waiting_for_key_ = false;
};

}  // namespace vdl::engine
