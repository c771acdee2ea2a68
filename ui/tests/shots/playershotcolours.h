#pragma once
// The colours of the three cameras' recordings in the player's screenshot.
#include <array>

#include <QColor>

namespace vdl::ui::testkit {

inline const std::array<QColor, 3> kPlayerShotColours = {QColor(220, 40, 40), QColor(40, 200, 60),
                                                          QColor(50, 70, 230)};

}  // namespace vdl::ui::testkit
