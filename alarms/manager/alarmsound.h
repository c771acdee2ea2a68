#pragma once
// The alarm sound: plays a sound file, quietly doing nothing where it cannot (no audio
// device, no such file). The program plays through Qt Multimedia (QtAlarmSound); tests
// record what would have played.
#include <string>

namespace vdl::alarms {

class AlarmSound {
  public:
    virtual ~AlarmSound() = default;
    // Main thread. Stops what is playing and starts the file.
    virtual void Play(const std::string& file) = 0;
};

}  // namespace vdl::alarms
