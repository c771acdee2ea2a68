#pragma once
// Picks the reader for a recording by the last four characters of its name, without regard to
// case: "MJPG" gives the motion-JPEG reader, "FMPG" the encoded-video reader that the reader
// link provides.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "recordings/format/tmjpgfilereader.h"

namespace vdl::rec {

using EncodedVideoReaderFactory = std::function<std::unique_ptr<tmjpgfilereader>(
    const std::filesystem::path& name, PumpCallback pump, RunInThreadCallback run_in_thread)>;

// The reader link lives above this library; it registers how encoded-video files are opened.
// An empty function removes the registration.
void SetEncodedVideoReaderFactory(EncodedVideoReaderFactory factory);

// Shows "Unknown File Type" through show_message and returns null for any other name.
// Throws VdlError when the file cannot be opened, and for an encoded-video file while no
// reader link is registered ("Videotallenteen lukija ei ole käytettävissä").
std::unique_ptr<tmjpgfilereader> OpenRecordingReader(
    const std::filesystem::path& name, PumpCallback pump = {},
    RunInThreadCallback run_in_thread = {},
    const std::function<void(const std::string&)>& show_message = {});

}  // namespace vdl::rec
