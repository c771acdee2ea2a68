#include "alarms/manager/qtalarmsound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vdl::alarms {

QtAlarmSound::QtAlarmSound() = default;

QtAlarmSound::~QtAlarmSound() {
    if (player_) player_->stop();
}

bool QtAlarmSound::HasOutput() const {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

void QtAlarmSound::Play(const std::string& file) {
    if (file.empty() || !HasOutput()) return;
    if (!player_) {
        output_ = std::make_unique<QAudioOutput>();
        player_ = std::make_unique<QMediaPlayer>();
        player_->setAudioOutput(output_.get());
    }
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    player_->play();
}

}  // namespace vdl::alarms
