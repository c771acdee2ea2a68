/*
 * Feeds the cell comparisons from three kinds of input: frames already decoded at quarter size,
 * full-size bitmaps shrunk here, and JPEG files read and decoded here. The detection functions
 * build CellParams from the camera settings, add the mask or tripwire bitmap and compare inside
 * Guarded. An exception there ends as a default result, with the caller's map cleared if one was
 * given.
 */
#include "analysis/motiondetection.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "analysis/motionbitmaps.h"
#include "platform/jpeg.h"

namespace vdl::analysis {

namespace {

// No camera picture comes near this; a larger file is not a frame.
constexpr std::uintmax_t kMaxPictureFile = 64u << 20;

// The side is passed in because live frames use CellSide() while the two-file check uses
// FileCellSide(); the other limits are the same for both.
CellParams ParamsFor(const CameraMotionSettings& s, std::int64_t side) {
    CellParams p;
    p.cell_side = side;
    p.ratio = s.ChangeRatio();
    p.dark_limit = s.DarkLimit();
    p.motion_score = s.MotionScore();
    return p;
}

// Runs a comparison, turning any failure (out of memory, a bad picture) into code 1, score 0
// and an empty map.
template <typename F>
MotionResult Guarded(BlockMap* map, F&& compare) {
    try {
        return compare();
    } catch (...) {
        // The comparison may have marked some cells before it threw, so the map is emptied to
        // agree with the result.
        if (map) map->Clear();
        return MotionResult{};
    }
}

// The division drops remainders, so 643 x 482 becomes 160 x 120. A picture under 4 pixels wide or
// high gets a zero side, for which StretchNearest returns a null image.
QImage Quarter(const QImage& full) {
    return StretchNearest(full, full.width() / 4, full.height() / 4);
}

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > kMaxPictureFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A file that got shorter after its size was taken is rejected here instead of being decoded
    // with a tail of zeros. An empty file passes as an empty vector.
    if (in.gcount() != static_cast<std::streamsize>(data.size())) return std::nullopt;
    return data;
}

}  // namespace

QImage DecodeQuarter(std::span<const std::uint8_t> jpeg, bool grey) {
    // Runs without Guarded, so a decoding error reaches a direct caller, who has to catch it.
    // DetectMotionInFiles calls it inside its own guard.
    return vdl::platform::DecodeJpeg(jpeg, 4, grey);
}

MotionResult DetectMotion(const QImage& previous, const QImage& current,
                          const CameraMotionSettings& settings, BlockMap& map) {
    return Guarded(&map, [&] {
        return CompareBlocksMapped(previous, current, ParamsFor(settings, settings.CellSide()),
                                   settings.UseMask(), settings.Mask(), map);
    });
}

MotionResult DetectTripwire(const QImage& previous, const QImage& current,
                            const CameraMotionSettings& settings) {
    // There is no map to clear on failure, as the tripwire check reports only a code and a score.
    return Guarded(nullptr, [&] {
        return CompareTripwireBlocks(previous, current, ParamsFor(settings, settings.CellSide()),
                                     settings.Tripwire());
    });
}

MotionResult DetectMotionInBitmaps(const QImage& previous, const QImage& current,
                                   const CameraMotionSettings& settings, BlockMap& map) {
    return Guarded(&map, [&] {
        // Checked on the full pictures: 641 and 640 pixels wide shrink to the same width, but
        // they are not the same scene.
        if (previous.size() != current.size()) {
            // This is a normal return, not an exception, so Guarded does not clear the map;
            // without this line it would keep the cells of an earlier frame.
            map.Clear();
            return MotionResult{};
        }
        return CompareBlocksMapped(Quarter(previous), Quarter(current),
                                   ParamsFor(settings, settings.CellSide()), settings.UseMask(),
                                   settings.Mask(), map);
    });
}

MotionResult DetectTripwireInBitmaps(const QImage& previous, const QImage& current,
                                     const CameraMotionSettings& settings) {
    return Guarded(nullptr, [&] {
        if (previous.size() != current.size()) return MotionResult{};
        return CompareTripwireBlocks(Quarter(previous), Quarter(current),
                                     ParamsFor(settings, settings.CellSide()), settings.Tripwire());
    });
}

MotionResult DetectMotionInFiles(const std::filesystem::path& previous,
                                 const std::filesystem::path& current,
                                 const CameraMotionSettings& settings) {
    if (previous.empty() || current.empty()) return MotionResult{};
    return Guarded(nullptr, [&] {
        const auto a = ReadPictureFile(previous);
        const auto b = ReadPictureFile(current);
        // Both optionals must hold data before they are dereferenced below, so one unreadable file
        // is enough to give the default result.
        if (!a || !b) return MotionResult{};
        // Grey, at quarter size: the main window only needs a quick level for its gauge.
        return CompareBlocks(DecodeQuarter(*a, true), DecodeQuarter(*b, true),
                             ParamsFor(settings, settings.FileCellSide()), settings.UseMask(),
                             settings.Mask());
    });
}

}  // namespace vdl::analysis
