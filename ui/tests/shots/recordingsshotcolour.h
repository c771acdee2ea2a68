#pragma once
// The colour of the recordings tab screenshot's pictures (recordingstabshot.cpp and its test).
#include <QColor>

namespace vdl::ui::testkit {

inline const QColor kRecordingsShotColour(30, 200, 70);

}  // namespace vdl::ui::testkit
