/*
 * Plays one sound at a time through a media player built on first use. A call that finds no file
 * or no output returns before anything is created or the sound now playing is stopped.
 */
#include "alarms/manager/qtalarmsound.h"

#include <filesystem>
#include <system_error>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vdl::alarms {

QtAlarmSound::QtAlarmSound(std::function<bool()> has_output) : has_output_(std::move(has_output)) {}

QtAlarmSound::~QtAlarmSound() {
    if (player_) player_->stop();
}

bool QtAlarmSound::HasOutput() const {
    if (has_output_) return has_output_();
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool QtAlarmSound::Playing() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void QtAlarmSound::Play(const std::string& file) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec) || !HasOutput()) return;
    if (!player_) {
        output_ = std::make_unique<QAudioOutput>();
        player_ = std::make_unique<QMediaPlayer>();
        player_->setAudioOutput(output_.get());
    }
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    player_->play();
    ++started_;
}

}  // namespace vdl::alarms
