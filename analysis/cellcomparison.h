#pragma once
// The cell comparison every motion and tripwire check runs: both pictures are cut into square
// cells, each cell's mean brightness (R + G + B) is compared between the pictures, and the
// share of changed cells becomes the score, sqrt(changed x 100000 div cells), 0..316.
//
// Pictures are 24-bit (Format_BGR888) or grey (Format_Grayscale8, a grey value v counting as
// R = G = B = v); any other format is converted first. The two may differ in format.
#include <cstdint>

#include <QImage>

#include "analysis/blockmap.h"

namespace vdl::analysis {

// code 0 = motion (for a tripwire: something crossed it); 1 = no motion, pictures of
// different size, or the comparison failed. score is 0 when the comparison did not complete.
struct MotionResult {
    int code = 1;
    int score = 0;
    bool Detected() const { return code == 0; }
    friend bool operator==(const MotionResult&, const MotionResult&) = default;
};

struct CellParams {
    std::int64_t cell_side = 2;      // > 0
    double ratio = 1.36;             // a cell changed when max mean / min mean > ratio
    double dark_limit = 18;          // ... unless both means are below this
    std::int64_t motion_score = 20;  // motion when the score reaches this
};

// Which pixels a cell counts.
enum class PixelFilter {
    All,
    Unmasked,    // pixels whose stretched mask pixel is not pure red
    OnTripwire,  // only pixels whose stretched tripwire pixel is pure red
};

// filter_bitmap: the mask or tripwire bitmap (any size; stretched to the first picture). A
// missing or null mask counts every pixel; a missing tripwire counts none. map, when given, is
// cleared and gets a 1 for every changed cell it has room for.
MotionResult CompareCells(const QImage& first, const QImage& second, const CellParams& params,
                          PixelFilter filter, const QImage* filter_bitmap, BlockMap* map);

// The cores by what they compare; pictures already at the size compared (quarter-size JPEG
// decodes or shrunk bitmaps alike).
inline MotionResult CompareBlocks(const QImage& first, const QImage& second,
                                  const CellParams& params, bool use_mask, const QImage* mask) {
    return CompareCells(first, second, params, use_mask ? PixelFilter::Unmasked : PixelFilter::All,
                        mask, nullptr);
}
inline MotionResult CompareBlocksMapped(const QImage& first, const QImage& second,
                                        const CellParams& params, bool use_mask, const QImage* mask,
                                        BlockMap& map) {
    return CompareCells(first, second, params, use_mask ? PixelFilter::Unmasked : PixelFilter::All,
                        mask, &map);
}
inline MotionResult CompareTripwireBlocks(const QImage& first, const QImage& second,
                                          const CellParams& params, const QImage* tripwire) {
    return CompareCells(first, second, params, PixelFilter::OnTripwire, tripwire, nullptr);
}

}  // namespace vdl::analysis
