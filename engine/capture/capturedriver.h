#pragma once
// The capture device driver (type 9): creates the capture component on the camera's device
// (its driver index is the record's VideoPort), turns each frame it hands over into a bitmap
// for the bitmap road, and frees the component at the end. Captured frames are not paced: the
// device's frame rate, less the frames dropped while one waits, sets the pace. A device that
// is absent, busy or vanishes ends the driver; the attempt reconnects, and the first such
// failure of a camera start goes to the error log naming the device.
#include "engine/maker/makerhost.h"

namespace vdl::engine::capture {

class CaptureHandoff;

void RunCaptureDevice(maker::MakerHost& host);

}  // namespace vdl::engine::capture
