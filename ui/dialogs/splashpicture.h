#pragma once
// The splash window's picture: "splash.jpg" of the program folder when there is one (the
// window is then the picture plus 8 pixels each way), else the built-in picture of 364 x 160
// in a window of 370 x 166.
#include <QPixmap>
#include <filesystem>

namespace vdl::ui {

QPixmap SplashPicture(const std::filesystem::path& program_folder);

}  // namespace vdl::ui
