#pragma once
// The browser's six 80 × 80 icons, drawn by the program itself: B1 a recording without its
// thumbnail (and the background of recording thumbnails), B2 the background of picture
// thumbnails, B3 a folder, B4 any other file, B5 a picture without its thumbnail, B6 the
// parent folder "..". The background is the button face colour the window passes.
#include <array>

#include <QColor>
#include <QImage>

namespace vdl::rec {

inline constexpr int kCellSize = 80;

enum BrowserIcon : int { kIconRecording = 0, kIconPictureBack, kIconFolder, kIconOther, kIconPicture, kIconParent };

using BrowserIcons = std::array<QImage, 6>;

BrowserIcons MakeBrowserIcons(QColor button_face);

}  // namespace vdl::rec
