#pragma once
// The motion-JPEG recording reader: frames are found by searching the file's bytes for the JPEG
// start FF D8 FF and the record's "--myboundary"; there is no index. The frame count and the
// percent are estimates from the length of the first frame read, so no pass over the file is
// needed.
//
// The file is outside data: a damaged, truncated or foreign file gives fewer frames, never an
// error, and nothing in it can make the reader allocate more than its bounded buffer. A file
// that a writer is still appending to can be read; a half-written last record is not a frame.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recordings/format/tfilestreamx.h"
#include "recordings/format/tmjpgfilereader.h"

namespace vdl::rec {

class MjpgFileReader final : public tmjpgfilereader {
  public:
    // Opens the file read-only; throws VdlError "Et voi avata tiedostoa <name>". The callbacks
    // are for the reader link and are not used here.
    explicit MjpgFileReader(const std::filesystem::path& name, PumpCallback pump = {},
                            RunInThreadCallback run_in_thread = {});

    void SetPercent(std::int32_t percent) override;
    std::int32_t GetPercent() override;
    std::int64_t GetSize() override;
    std::int64_t GetPosition() override;
    std::optional<JpegPicture> ReadFrame(double& time) override;
    bool ReadTimestamp(double& time) override;
    void SkipFrame() override;
    void StepBack() override;
    void Rewind() override;
    void SeekEnd() override;

    // Frames handed out since the start (an estimate after a jump) and the estimated count of
    // frames in the file (-1 until the first frame was read).
    std::int32_t FrameNumber() const { return frame_; }
    std::int32_t FrameEstimate() const { return estimate_; }

    // Unmatched bytes kept while looking for the end of a frame: more than this and they are
    // dropped, so a file without markers cannot grow the buffer without end.
    static constexpr std::size_t kMaxPending = 1'900'000;

  private:
    struct StampState {
        std::int64_t position = -1;
        std::string text;
        double time = 0;
    };

    bool Fill();
    void Restart(std::int64_t position);
    bool CutFrame(JpegPicture& picture, double& time);
    double TimeOf(std::string_view stamp);
    void CountFrame();
    void Remember();
    std::optional<std::int64_t> FindBoundaryBefore(std::int64_t limit);
    std::size_t Pending() const { return buf_.size() - head_; }
    std::int64_t LogicalPosition() const;

    TFileStreamx file_;
    std::vector<std::uint8_t> buf_;  // bytes read; those before head_ are consumed
    std::size_t head_ = 0;
    std::size_t boundary_from_ = 0;  // no boundary starts before here (a search hint)
    std::vector<std::uint8_t> block_;

    std::string last_stamp_;
    double last_time_ = 0;
    // The stamp state after each of the last frames, by position, so that a step back gives a
    // frame the same time it had going forward.
    std::array<StampState, 64> history_{};
    std::size_t history_next_ = 0;

    std::int32_t estimate_ = -1;
    std::int32_t frame_ = 0;
};

}  // namespace vdl::rec
