/*
 * Pairs a decoded picture, held by reference, with its time.
 */
#include "reader/tframeandts.h"

namespace vdl::reader {

tframeandts::tframeandts(const AVFrame* frame, double time)
    : frame_(vdl::platform::av::RefFrame(frame)), time_(time) {}

}  // namespace vdl::reader
