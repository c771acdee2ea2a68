#pragma once
// The files the mask and tripwire editors work on: the camera's last picture as the editors
// show it (320 x 240, turned for a turned camera) and the red-and-white bitmap, saved whole or
// not at all.
#include <filesystem>
#include <functional>

#include <QImage>

#include "platform/files.h"

namespace vdl::alarms {

inline constexpr const char* kTakePictureFirst = "Ota kuva ennen maskin editointia";
inline constexpr const char* kPictureLoadProblem =
    "Ongelma viimeistä kuvaa ladattaessa; pysäytä kamera jos se on päällä ja yritä uudelleen";
inline constexpr const char* kBitmapSaveFailed = "Tallennus epäonnistui: ";

enum class PictureLoad { Ok, Missing, Unreadable };

// lastpic.jpg of the camera folder stretched over 320 x 240 (Format_BGR888) and turned by 180
// degrees when `turn` is set. Unreadable leaves a white picture.
PictureLoad LoadEditorPicture(const std::filesystem::path& camera_folder, bool turn,
                              QImage& picture);

// The bitmap to edit: all white, then the file's red pixels. A file of another size is scaled
// to 320 x 240 pixel by pixel (no blending), so painting never leaves the bitmap; a damaged
// file gives the white bitmap.
QImage LoadEditorBitmap(const std::filesystem::path& file);

// Writes the bitmap as a 24-bit file through a temporary and a rename: the file holds the old
// or the new bitmap, never a part (a damaged mask would switch masking off). Raises VdlError.
void SaveEditorBitmap(const std::filesystem::path& file, const QImage& bitmap,
                      const vdl::platform::ReplaceOptions& options = {});

// The picture with every pure red pixel of the bitmap painted red.
QImage OverlayRed(const QImage& picture, const QImage& bitmap);

// A white 320 x 240 bitmap.
QImage WhiteBitmap();

}  // namespace vdl::alarms
