#pragma once
// The alarm sound through Qt Multimedia. Where the machine has no audio output it stays
// quiet and creates no player at all.
#include <memory>

#include "alarms/manager/alarmsound.h"

class QMediaPlayer;
class QAudioOutput;

namespace vdl::alarms {

class QtAlarmSound final : public AlarmSound {
  public:
    QtAlarmSound();
    ~QtAlarmSound() override;
    void Play(const std::string& file) override;
    // False when there is no audio output to play through.
    bool HasOutput() const;

  private:
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace vdl::alarms
