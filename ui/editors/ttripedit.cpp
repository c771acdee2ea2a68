/*
 * Lets the operator draw tripwires over a camera's picture and save them as tripwire.bmp in the
 * given data folder. Open builds a TripwireEditorState, the mouse callbacks and "Tyhjennä" change
 * it, and Redraw shows its view. EditTripwires runs the dialog and drops the state afterwards, so
 * a drawing not saved by then is lost.
 */
#include "ui/editors/ttripedit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarms/editors/motionbitmapfiles.h"
#include "platform/guard.h"
#include "ui/editors/editorimage.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Ttripedit::Ttripedit(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("tripedit"));
    setWindowTitle(QStringLiteral("Tripwire Editor"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("clearbtn"));
    clear->setText(QStringLiteral("Tyhjennä"));
    auto* save = new QToolButton(this);
    save->setObjectName(QStringLiteral("savebtn"));
    save->setText(QStringLiteral("Tallenna"));
    bar->addWidget(clear);
    bar->addWidget(save);
    bar->addStretch();
    top->addLayout(bar);
    Image1_ = new EditorImage(this);
    top->addWidget(Image1_);
    // The press only informs the state; the picture is refreshed by the move or release that
    // follows.
    Image1_->OnDown = [this](int x, int y, bool) {
        if (state_) state_->MouseDown(x, y);
    };
    Image1_->OnMove = [this](int x, int y) {
        if (!state_) return;
        state_->MouseMove(x, y);
        Redraw();
    };
    Image1_->OnUp = [this](bool) {
        if (!state_) return;
        state_->MouseUp();
        Redraw();
    };
    connect(clear, &QToolButton::clicked, this, [this] { clearbtnClick(); });
    connect(save, &QToolButton::clicked, this, [this] { savebtnClick(); });
}

Ttripedit::~Ttripedit() = default;

bool Ttripedit::Open(const std::string& data_folder, const std::string& camera_folder,
                     bool turn) {
    auto picture = EditorPicture(prompter_, camera_folder, turn);
    // With no picture the state and saved_ are left as they were.
    if (!picture) return false;
    state_ = std::make_unique<vdl::alarms::TripwireEditorState>(
        std::move(*picture), std::filesystem::path(data_folder) / "tripwire.bmp");
    saved_ = false;
    Redraw();
    return true;
}

bool Ttripedit::EditTripwires(const std::string& data_folder,
                              const vdl::engine::twebcam& camera) {
    if (!Open(data_folder, camera.CameraFolder(), camera.Settings()->Turn())) return false;
    const bool open = RunModal(*this).has_value();
    state_.reset();
    // saved_ is set only after a successful write, and a run that ended without a result reports
    // false even if the file was written.
    return open && saved_;
}

void Ttripedit::Redraw() {
    if (state_) Image1_->SetPicture(state_->View());
}

void Ttripedit::clearbtnClick() {
    if (!state_) return;
    state_->Clear();
    Redraw();
}

void Ttripedit::savebtnClick() {
    if (!state_) return;
    if (auto error = vdl::platform::GuardCommand([this] { state_->Save(); })) {
        prompter_.ShowMessage(vdl::alarms::kBitmapSaveFailed + *error, MessageKind::Error);
        // The window stays open with its state kept, so the save can be tried again.
        return;
    }
    saved_ = true;
    accept();
}

}  // namespace vdl::ui
