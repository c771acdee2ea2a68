#pragma once
// The tray icon's tip and image for the number of running cameras.
#include <string>

namespace vdl::engine {

// Image 0 of the tray icons while a camera runs, image 1 when none does.
inline constexpr int kTrayImageRunning = 0;
inline constexpr int kTrayImageStopped = 1;
// The tip is never longer than this many characters.
inline constexpr std::size_t kTrayTipMaxChars = 63;

// "Vardolin : 3kamerat päällä" or "Vardolin : Kamerat pysäytetty" (UTF-8), cut to the limit
// in characters, never inside one.
std::string TrayTip(int running);
int TrayImage(int running);

}  // namespace vdl::engine
