/*
 * Gives widget tests a camera manager in a temporary home whose threads fetch nothing, so pictures
 * come only from frames the test makes. Load writes default settings to webcams.def, builds the
 * manager from them and places the cameras in the grid. Camera dereferences the manager unchecked,
 * so Load must come first.
 */
#pragma once
// A camera manager with cameras made from plain records and acquisition threads that do
// nothing, for the widget tests of the live view and the grid.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "platform/jpeg.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace vdl::ui::testing {

// Counts as finished only once Join has been called; a stop request alone changes nothing.
class IdleThread : public vdl::engine::AcquisitionThread {
  public:
    void Start() override {}
    void RequestStop(bool) override {}
    void Join() override { joined_ = true; }
    bool Finished() const override { return joined_; }
    bool Suspended() const override { return false; }
    void Resume() override {}
    void ReportStatus(int) override {}

  private:
    bool joined_ = false;
};

inline QImage Solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(c);
    return image;
}

// A JPEG frame of the camera as the frame road delivers it: bytes and the quarter picture.
inline vdl::engine::CameraFrame Frame(int index, const QImage& full, std::string last = "") {
    vdl::engine::CameraFrame f;
    f.index = index;
    f.last_picture_path = std::move(last);
    f.bytes =
        std::make_shared<const std::vector<std::uint8_t>>(vdl::platform::EncodeJpeg(full, 95));
    // Decoded from the encoded bytes at a quarter of the size: 640x480 gives 160x120.
    f.picture = vdl::platform::DecodeJpeg(*f.bytes, 4);
    return f;
}

class CameraFixture : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base_ = Temp() / "kamerat";
        std::filesystem::create_directories(base_);
    }
    void TearDown() override {
        // The manager goes before the temporary home that holds its folder.
        manager_.reset();
        TempHome::TearDown();
    }

    // A second call appends to the same file and replaces the manager, so earlier camera
    // references become invalid.
    vdl::engine::twebcammanager& Load(const std::vector<std::string>& names) {
        for (const auto& n : names) {
            (void)vdl::engine::WebcamsDef(base_ / "webcams.def")
                .Append(vdl::engine::twebcamsettings::DefaultSettings(n));
        }
        manager_ = std::make_unique<vdl::engine::twebcammanager>(
            context_, base_.string(), context_.Extra1, context_.Config,
            [](vdl::engine::twebcam&, vdl::engine::AcquisitionRole) {
                return std::make_unique<IdleThread>();
            },
            clock_);
        manager_->LoadCameras();
        // Cameras are numbered from 1, grid positions from 0.
        for (int i = 0; i < manager_->Count(); ++i) manager_->SetGridPosition(i + 1, i);
        return *manager_;
    }

    vdl::engine::twebcam& Camera(int n) { return *manager_->CameraByIndex(n); }

    std::filesystem::path base_;
    vdl::engine::tmaincontext context_;
    vdl::testing::FakeClock clock_;
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
};

}  // namespace vdl::ui::testing
