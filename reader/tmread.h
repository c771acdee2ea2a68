#pragma once
// The reader program's command handling: one recording, opened by the create command, and one
// handler per command of the reader link. Decoded frames go into the shared memory before the
// reply that describes them. A command never throws: a failure is logged and answered with the
// status set so far.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "recordings/format/tmjpgfilereader.h"

namespace vdl::reader {

class tmjpgfilereader_ffmpeg;

class Tmread {
  public:
    struct Reply {
        std::int32_t status = 0;
        std::vector<std::uint8_t> payload;
    };
    using LogSink = std::function<void(const std::string&)>;

    // view: the shared memory frames are written to.
    explicit Tmread(std::span<std::uint8_t> view, LogSink sink = {});
    ~Tmread();
    Tmread(const Tmread&) = delete;
    Tmread& operator=(const Tmread&) = delete;

    Reply DispatchCommand(std::int32_t code, std::span<const std::uint8_t> payload);
    // The watchdog fired: "cserror", and the program ends.
    void OnHelperError();
    // "Terminate recvd", and the program ends.
    void CmdTerminate();
    // Frees the reader as the program ends: "killtimer fired".
    void Finish();

    bool Terminating() const { return terminating_; }
    // The log (the form's ListBox1), newest last; the oldest lines go beyond kMaxLog.
    const std::deque<std::string>& ListBox1() const { return log_; }
    void Log(const std::string& line);

    static constexpr std::size_t kMaxLog = 1000;

  private:
    void CmdCreate(std::span<const std::uint8_t> payload, Reply& r);
    void CmdGetNextFrame(bool quiet, Reply& r);
    bool NeedReader();

    std::span<std::uint8_t> view_;
    LogSink sink_;
    std::deque<std::string> log_;
    bool terminating_ = false;
    std::unique_ptr<rec::tmjpgfilereader> reader_;
    // reader_ when it decodes encoded video: its frames go straight into the memory.
    tmjpgfilereader_ffmpeg* video_reader_ = nullptr;
    std::string file_name_;
};

}  // namespace vdl::reader
