#pragma once
// The multi-camera page's rotation through the enabled cameras.
#include <functional>

#include "engine/multicam/cellmatrix.h"

namespace vdl::engine {

// Camera number n (1-based) is enabled.
using CameraEnabled = std::function<bool(int n)>;

// The next enabled camera after n, wrapping from count to 1. The search visits each camera
// number at most once, so it ends also when n is outside 1..count or no camera is enabled;
// then n comes back.
int NextRotationCamera(int n, int count, const CameraEnabled& enabled);

// One rotation tick: the camera after the last cell's goes into the first cell, and so on in
// reading order. False (cells unchanged) when no camera is enabled.
bool RotateCells(CellMatrix& cells, int rows, int cols, int count, const CameraEnabled& enabled);

}  // namespace vdl::engine
