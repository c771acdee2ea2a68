// The pan-tilt-zoom side of the main window on offscreen widgets: the PTZ window's buttons and
// presets, its arrows and close, ptzbtn's gate, the extra-function panel, and the click and
// wheel over the live picture, against a fake camera.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include "engine/models/modelfile.h"
#include "engine/tests/ptzkit.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/timagex.h"
#include "ui/ptz/ptzcontrols.h"
#include "ui/tests/uicamerafixture.h"

namespace vdl::ui {
namespace {

using namespace std::chrono_literals;
using vdl::engine::ptztest::RecordingCamera;
using vdl::engine::ptztest::RunFor;
using vdl::engine::ptztest::RunUntil;

class PtzControlsTest : public testing::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        auto& manager = Load({"Dome"});
        vdl::engine::tcameradefinition model;
        model.SetTypeName("Panasonic WV-CS950");
        model.SetPtzLeft("ptz?d=left");
        model.SetPtzRight("ptz?d=right");
        model.SetPtzUp("ptz?d=up");
        model.SetPtzDown("ptz?d=down");
        model.SetPtzZoomIn("zoom?d=in");
        model.SetPtzZoomOut("zoom?d=out");
        model.SetPresetTemplate("preset?n=*");
        model.SetPresetCount(2);
        const auto models = Temp() / "models";
        std::filesystem::create_directories(models);
        vdl::engine::WriteModelFile(models / "dome.CDF", model);
        manager.LoadCameraDefinitions(models);
        auto s = *Camera(1).Settings();
        s.SetModelName("panasonic wv-cs950");
        s.SetAddress(cam_.Address());
        s.SetPreset(1, "Portti");
        vdl::engine::textrafunctionrec light;
        light.SetEnabled(true);
        light.SetName("Valo");
        light.SetDescription("Valo päälle");
        light.SetUrl("light?on=1");
        s.SetExtraFunction(3, light);
        Camera(1).ReplaceSettings(s);
        context_.CurrentCamera = 1;
        live_ = std::make_unique<LiveView>(context_, manager);
        PtzControls::Hooks hooks;
        hooks.operator_gate = [this] { ++gate_asked_; return gate_passes_; };
        hooks.show_message = [this](const std::string& m) { messages_.push_back(m); };
        ptz_ = std::make_unique<PtzControls>(context_, manager, toolbar_, *live_, hooks, &window_);
        ptz_->UpdateCameraForms();
    }
    void TearDown() override {
        ptz_.reset();
        live_.reset();
        CameraFixture::TearDown();
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> t;
        for (const auto& r : cam_.Seen()) t.push_back(r.request.target);
        return t;
    }
    bool Idle() { return RunUntil([&] { return !ptz_->Sender().Busy(); }); }

    RecordingCamera cam_;
    QWidget window_;
    QToolBar toolbar_;
    std::unique_ptr<LiveView> live_;
    std::unique_ptr<PtzControls> ptz_;
    int gate_asked_ = 0;
    bool gate_passes_ = true;
    std::vector<std::string> messages_;
};

TEST_F(PtzControlsTest, WindowFollowsTheModelAndSends) {
    Tptzctl& w = ptz_->PtzWindow();
    EXPECT_EQ(w.ModelIndex(), 0);
    const bool enabled[10] = {true, true, true, true, false, true, true, false, false, false};
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(w.SpeedButton(n).isEnabled(), enabled[n - 1]) << n;
        EXPECT_EQ(w.SpeedButton(n).toolTip().toStdString(), vdl::engine::PtzPanel::Hint(n));
    }
    ASSERT_EQ(w.ComboBox1().count(), 2);
    EXPECT_EQ(w.ComboBox1().itemText(0).toStdString(), "Portti");
    EXPECT_EQ(w.ComboBox1().itemText(1).toStdString(), "Preset #2");
    EXPECT_TRUE(cam_.Seen().empty());  // filling the list sends nothing

    w.SpeedButton(7).click();
    ASSERT_TRUE(Idle());
    w.ComboBox1().setCurrentIndex(1);
    ASSERT_TRUE(Idle());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &left);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/zoom?d=in", "/preset?n=2", "/ptz?d=left"}));
}

TEST_F(PtzControlsTest, ButtonGateAndClose) {
    QToolButton& b = ptz_->PtzButton();
    gate_passes_ = false;
    b.click();
    EXPECT_EQ(gate_asked_, 1);
    EXPECT_FALSE(b.isChecked());
    EXPECT_FALSE(ptz_->PtzWindow().isVisible());
    gate_passes_ = true;
    b.click();
    EXPECT_TRUE(b.isChecked());
    EXPECT_TRUE(ptz_->PtzWindow().isVisible());
    ptz_->PtzWindow().close();
    EXPECT_FALSE(b.isChecked());
    // With allowptz set the window needs no password.
    context_.RemoteSettings.bytes[kAllowPtzOffset] = 1;
    b.click();
    EXPECT_EQ(gate_asked_, 2);
    EXPECT_TRUE(ptz_->PtzWindow().isVisible());
}

TEST_F(PtzControlsTest, ExtraFunctionPanel) {
    Tuserdefined& u = ptz_->UserDefined();
    EXPECT_FALSE(u.Button(1).isEnabled());
    ASSERT_TRUE(u.Button(3).isEnabled());
    EXPECT_EQ(u.Button(3).text().toStdString(), "Valo");
    EXPECT_EQ(u.Button(3).toolTip().toStdString(), "Valo päälle");
    u.Button(3).click();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Targets(), std::vector<std::string>{"/light?on=1"});
}

// A left press at the centre of the live picture centres a family-4 camera; two wheel notches
// over the picture send one zoom, while a wheel over another scroll area scrolls it.
TEST_F(PtzControlsTest, ClickAndWheelOverTheLivePicture) {
    TImagex& image = live_->PictureControl();
    image.resize(640, 480);
    const QPointF centre(320, 240);
    QMouseEvent press(QEvent::MouseButtonPress, centre, image.mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&image, &press);
    ASSERT_TRUE(Idle());
    const auto wheel = [](QWidget& target, int delta) {
        QWheelEvent e(QPointF(5, 5), target.mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&target, &e);
    };
    wheel(image, -120);
    RunFor(100ms);
    wheel(image, -120);
    ASSERT_TRUE(Idle());
    RunFor(50ms);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/cgi-bin/camctrl?pan=0&tilt=0", "/zoom?d=out"}));

    QScrollArea grid;
    auto* tall = new QLabel("x");
    tall->setMinimumSize(100, 3000);
    grid.setWidget(tall);
    grid.resize(120, 200);
    grid.show();
    RunFor(20ms);
    wheel(*grid.viewport(), -120);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_EQ(cam_.Seen().size(), 2u);
}

}  // namespace
}  // namespace vdl::ui

namespace vdl::ui {
namespace {

// The prompt-free patrol switch acts only for a model with presets and then sets the patrol
// button of the current camera; the button itself passes the operator gate first.
TEST_F(PtzControlsTest, PatrolSwitchAndButton) {
    QToolButton patrolbtn;
    ptz_->SetPatrolButton(&patrolbtn);
    EXPECT_FALSE(ptz_->SetCameraPatrol(2, true));  // no such camera
    ASSERT_TRUE(ptz_->SetCameraPatrol(1, true));
    EXPECT_TRUE(Camera(1).PatrolRunning);
    EXPECT_TRUE(patrolbtn.isChecked());
    ASSERT_TRUE(RunUntil([&] { return !cam_.Seen().empty(); }));
    EXPECT_EQ(cam_.Seen()[0].request.target, "/preset?n=1");
    gate_passes_ = false;
    patrolbtn.click();  // up, but the gate refuses: the patrol goes on
    EXPECT_TRUE(patrolbtn.isChecked());
    EXPECT_TRUE(Camera(1).PatrolRunning);
    gate_passes_ = true;
    patrolbtn.click();
    EXPECT_FALSE(Camera(1).PatrolRunning);

    // A model without presets: nothing changes, not even the button.
    auto s = *Camera(1).Settings();
    s.SetModelName("no such model");
    Camera(1).ReplaceSettings(s);
    patrolbtn.setChecked(false);
    EXPECT_FALSE(ptz_->SetCameraPatrol(1, true));
    EXPECT_FALSE(Camera(1).PatrolRunning);
    EXPECT_FALSE(patrolbtn.isChecked());
}

}  // namespace
}  // namespace vdl::ui
