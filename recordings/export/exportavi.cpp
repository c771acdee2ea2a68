/*
 * Runs one export from the two questions to the closing message. The answers fix the path and the
 * compressor, the bitmap's size at the start fixes the stream's size, and the loop then reports
 * progress, has the callback draw and hands the same bitmap to the writer.
 */
#include "recordings/export/exportavi.h"

#include <cmath>
#include <filesystem>

#include "platform/error.h"
#include "recordings/export/aviwriter.h"

namespace vdl::rec {

int AviRateOrDefault(int rate) {
    return rate <= 0 || rate > 50 ? 5 : rate;
}

namespace {

std::string WithAviExtension(const std::string& path) {
    return std::filesystem::path(path).has_extension() ? path : path + ".avi";
}

}  // namespace

bool ExportAVI(const AviExportDialogs& dialogs, int count, const AviFrameCallback& next_frame,
               const AviProgressCallback& progress, int rate, QImage& bitmap) {
    const auto path = dialogs.choose_file();
    if (!path) return false;
    const auto choice = dialogs.choose_compressor(AviCompressorNames());
    // The range check guards the cast to AviCompressor below, which relies on the names standing
    // in the order of the enum.
    const bool chosen =
        choice && *choice >= 0 && *choice < static_cast<int>(AviCompressorNames().size());
    // Without a compressor the file still gets its stream, and no frames.
    AviWriter writer(WithAviExtension(*path), bitmap.width(), bitmap.height(),
                     AviRateOrDefault(rate), kAviStreamName,
                     chosen ? static_cast<AviCompressor>(*choice) : AviCompressor::Uncompressed);
    if (chosen) {
        for (int r = 0; count < 1 || r < count; ++r) {
            bool cancel = false;
            // Counts the frames already finished: with 8 frames, r = 1 gives 12.5, rounded to 13,
            // and the last round reports 88.
            const int percent = count < 1 ? 0 : static_cast<int>(std::lround(r * 100.0 / count));
            progress(percent,
                     std::string(kAviSavingFrame) + std::to_string(r + 1) + " - " +
                         std::to_string(count),
                     cancel);
            if (count >= 1 && cancel) break;
            bool end = false;
            next_frame(r, bitmap, end);
            // Tested before the write, so whatever the bitmap holds when the end is reported does
            // not become a frame.
            if (end) break;
            writer.WriteFrame(bitmap);
        }
    }
    writer.Close();
    bool ignored = false;
    progress(0, kAviDone, ignored);
    return true;
}

}  // namespace vdl::rec
