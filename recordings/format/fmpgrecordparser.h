#pragma once
// Cuts the records of an encoded-video hour file (.fmpg) out of its bytes:
//   "--myframekey" or "--myframeord", CR, packet, "--mytimestamp", CR, 14 digits,
//   "--myboundary", CR
// The packet has no length field; it ends where "--mytimestamp" begins. Bytes are fed in
// blocks as they are read, and a record is handed out only when it is whole, so a half-written
// last record of a file still being recorded is not a record.
//
// The file is outside data: junk between records is passed over, and a run of bytes that never
// closes a record is dropped once it exceeds kMaxRecord, so the buffer stays bounded.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vdl::rec {

struct FmpgRecord {
    bool key = false;
    std::vector<std::uint8_t> packet;
    double time = 0;          // the stamp's date-time; 0 when it did not parse
    std::int64_t offset = 0;  // file offset of the record's marker
    std::int64_t end = 0;     // file offset just past the record
};

class FmpgRecordParser {
  public:
    static constexpr std::size_t kMaxRecord = 16 * 1024 * 1024;

    // Starts over with the bytes at file offset `offset`. With key_only set, records before the
    // first key frame are passed over.
    void Restart(std::int64_t offset, bool key_only);
    void Feed(std::span<const std::uint8_t> bytes);
    // The next whole record, or none until more bytes come.
    std::optional<FmpgRecord> Next();

    // File offset just past the bytes handed out or passed over.
    std::int64_t Position() const { return base_ + static_cast<std::int64_t>(head_); }
    // File offset just past the bytes fed.
    std::int64_t FedTo() const { return base_ + static_cast<std::int64_t>(buf_.size()); }
    bool WaitingForKey() const { return key_only_; }

  private:
    void Drop(std::size_t n);
    void Compact();

    std::vector<std::uint8_t> buf_;
    std::size_t head_ = 0;
    std::int64_t base_ = 0;  // file offset of buf_[0]
    bool key_only_ = false;
};

}  // namespace vdl::rec
