#pragma once
// The frame reader for encoded-video recordings (.fmpg) in the station: the file is decoded by
// a reader program (vdlmread) of its own, which this reader starts and drives over the reader
// link, one command per operation. Decoded frames come back as bitmaps through the link's
// shared memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <QImage>

#include "recordings/format/link/readerports.h"
#include "recordings/format/link/tclientserverhelper.h"
#include "recordings/format/tmjpgfilereader.h"

namespace vdl::rec {

struct ReaderLinkOptions {
    // Empty: "vdlmread" beside the running program, or in the installed helper folder.
    std::filesystem::path program;
    // Null: the process-wide pool of ports 8001..8050.
    ReaderPortPool* ports = nullptr;
    int reply_timeout_ms = 5000;
    LinkTimings timings;
};

class tCSmjpgfilereader final : public tmjpgfilereader {
  public:
    // Starts the reader program and has it open the file. Throws VdlError: "No such file : "
    // + name, "No ports available", the link's start-up errors, "Local Error during remote
    // create : <result>", "Error during remote create : <status>". The ports go back to the
    // pool on every failure.
    explicit tCSmjpgfilereader(const std::filesystem::path& name, PumpCallback pump = {},
                               RunInThreadCallback run_in_thread = {},
                               ReaderLinkOptions options = {});
    // Also returns the ports when Close was not called.
    ~tCSmjpgfilereader() override;

    void SetPercent(std::int32_t percent) override;
    // Throws VdlError "Error during remote setpercent : wrong length return" when the reply is
    // not 4 bytes long.
    std::int32_t GetPercent() override;
    std::int64_t GetSize() override;      // 1 when the reply is not 8 bytes long
    std::int64_t GetPosition() override;  // 1 when the reply is not 8 bytes long
    // Stops the link (the reader program then ends) and returns both ports to the pool.
    void Close() override;
    // The frame re-encoded as a JPEG picture (quality 90).
    std::optional<JpegPicture> ReadFrame(double& time) override;
    QImage ReadBitmap(double& time) override;
    // The reader program's current local date-time (not a frame's).
    bool ReadTimestamp(double& time) override;
    void SkipFrame() override;
    void StepBack() override;
    void Rewind() override;
    void SeekEnd() override;

    std::int32_t CommandPort() const { return port_a_; }
    std::int32_t OkPort() const { return port_b_; }
    std::int32_t LastResult() const { return last_result_; }
    std::int32_t LastStatus() const { return last_status_; }
    const std::vector<std::uint8_t>& LastReply() const { return last_reply_; }

    static std::filesystem::path DefaultProgram();

  private:
    void Send(std::int32_t code, std::span<const std::uint8_t> payload = {});
    QImage Frame(std::int32_t code, double& time);
    void ReturnPorts();

    std::filesystem::path name_;
    tclientServerHelper link_;
    ReaderPortPool* pool_;
    std::int32_t port_a_ = 0;
    std::int32_t port_b_ = 0;
    std::vector<std::uint8_t> last_reply_;
    std::int32_t last_status_ = 0;
    std::int32_t last_result_ = 0;
};

// Has OpenRecordingReader open encoded-video files through the reader link.
void UseReaderLinkForEncodedVideo();

// The bitmap the reader program left in the shared memory: length bytes at its start, checked
// against the memory's size and the BMP file header before they are read. Null when they do not
// hold a whole bitmap.
QImage BitmapFromSharedView(std::span<const std::uint8_t> view, std::int64_t length);

}  // namespace vdl::rec
