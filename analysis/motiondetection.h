#pragma once
// The motion and tripwire checks the camera threads run once per received frame, and the
// two-file check the main window runs when it shows one picture file after another. None of
// them keeps state, and none raises: any failure gives code 1 and score 0.
#include <cstdint>
#include <filesystem>
#include <span>

#include <QImage>

#include "analysis/blockmap.h"
#include "analysis/cameramotionsettings.h"
#include "analysis/cellcomparison.h"

namespace vdl::analysis {

// previous, current: JPEG frames decoded at a quarter of their width and height (colour or
// grey). map receives the changed cells.
MotionResult DetectMotion(const QImage& previous, const QImage& current,
                          const CameraMotionSettings& settings, BlockMap& map);
// As DetectMotion, counting only the pixels on the camera's tripwire.
MotionResult DetectTripwire(const QImage& previous, const QImage& current,
                            const CameraMotionSettings& settings);

// previous, current: full-size bitmaps (capture devices, bitmap sources). They are shrunk to a
// quarter of their width and height first, like the JPEG frames are decoded.
MotionResult DetectMotionInBitmaps(const QImage& previous, const QImage& current,
                                   const CameraMotionSettings& settings, BlockMap& map);
MotionResult DetectTripwireInBitmaps(const QImage& previous, const QImage& current,
                                     const CameraMotionSettings& settings);

// Two JPEG files, decoded at quarter size in grey, compared with cells four times the cell
// size (cell size 25 compares the whole picture as one cell). An empty name, a missing file
// or a bad picture gives code 1.
MotionResult DetectMotionInFiles(const std::filesystem::path& previous,
                                 const std::filesystem::path& current,
                                 const CameraMotionSettings& settings);

// Decodes a JPEG frame at quarter size, as the comparisons expect it. Raises VdlError on a
// corrupt picture.
QImage DecodeQuarter(std::span<const std::uint8_t> jpeg, bool grey);

}  // namespace vdl::analysis
