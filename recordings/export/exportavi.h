#pragma once
// The AVI export: asks for a file and a compressor, then writes frames that a callback draws
// into one bitmap until the callback reports the end (or, with a frame count of 1 or more,
// that many frames or until the progress callback asks to stop). The caller runs it on its own
// thread; the progress callback is where a window serves its pending events between frames.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

namespace vdl::rec {

inline constexpr const char* kAviStreamName = "VDL Stream";
inline constexpr const char* kAviDone = "Valmis";
inline constexpr const char* kAviSavingFrame = "Tallentaa ruutua";

// The two questions of an export. The file choice answers a full path (nullopt: cancelled),
// the compressor choice an index into the names it is given (nullopt: cancelled).
struct AviExportDialogs {
    std::function<std::optional<std::string>()> choose_file;
    std::function<std::optional<int>(const std::vector<std::string>& names)> choose_compressor;
};

// (frame number from 0, the bitmap to draw into, out end flag)
using AviFrameCallback = std::function<void(int frame, QImage& bitmap, bool& end)>;
// (percent, text, out cancel flag)
using AviProgressCallback = std::function<void(int percent, const std::string& text, bool& cancel)>;

// The rate as the export uses it: 0 or above 50 becomes 5.
int AviRateOrDefault(int rate);

// True when a file was written (also when no compressor was chosen: the file then holds a
// stream with no frames); false when the file choice was cancelled. A name without an
// extension gets ".avi". The frames are the bitmap's size. Any failure, a write error among
// them, finishes the file and raises VdlError; "Valmis" is reported only after a clean close.
bool ExportAVI(const AviExportDialogs& dialogs, int count, const AviFrameCallback& next_frame,
               const AviProgressCallback& progress, int rate, QImage& bitmap);

}  // namespace vdl::rec
