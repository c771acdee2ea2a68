#pragma once
// The two 300 x 32 pictures the views show in place of a camera's picture: green "Vain
// näyttö" (monitor only) and red "Kameraan ei yhteyttä" (no connection to the camera).
#include <string_view>

#include <QImage>

namespace vdl::engine {

inline constexpr std::string_view kOnlineText = "Vain näyttö";
inline constexpr std::string_view kOfflineText = "Kameraan ei yhteyttä";

QImage MakeOnlineBitmap();
QImage MakeOfflineBitmap();

}  // namespace vdl::engine
