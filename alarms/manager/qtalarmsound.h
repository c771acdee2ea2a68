#pragma once
// The alarm sound through Qt Multimedia. Where the machine has no audio output it stays
// quiet and creates no player at all; a sound file that is not there is not started.
#include <functional>
#include <memory>

#include "alarms/manager/alarmsound.h"

class QMediaPlayer;
class QAudioOutput;

namespace vdl::alarms {

class QtAlarmSound final : public AlarmSound {
  public:
    // has_output tells whether there is an audio output to play through; by default, whether
    // Qt knows a default output device.
    explicit QtAlarmSound(std::function<bool()> has_output = {});
    ~QtAlarmSound() override;
    void Play(const std::string& file) override;
    bool HasOutput() const;
    // How many sounds were handed to the player and started.
    int StartedCount() const { return started_; }
    // True while the player plays (or is loading) the latest sound.
    bool Playing() const;

  private:
    std::function<bool()> has_output_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    int started_ = 0;
};

}  // namespace vdl::alarms
