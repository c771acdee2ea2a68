#pragma once
// The last picture a camera wrote into its camera folder (lastpic.jpg), for a camera that has
// no frame in memory yet. A damaged file is of no use to anyone: it is deleted, so the next
// look does not find it again.
#include <filesystem>
#include <string>
#include <string_view>

#include <QImage>

namespace vdl::engine {

inline constexpr std::string_view kLastPictureName = "lastpic.jpg";

// "lastpic.jpg" when that file is in the folder and decodes as a JPEG picture, else "". A file
// that does not decode is deleted. The decoded picture (full size) goes to picture when given,
// so the caller need not decode it a second time.
//
// No lock is taken: the frame road replaces lastpic.jpg atomically (temporary file and
// rename), so a reader sees the old picture or the new one, never half of one.
std::string FindLastPicture(const std::filesystem::path& folder, QImage* picture = nullptr);

}  // namespace vdl::engine
