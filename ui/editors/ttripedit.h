#pragma once
// The tripwire editor ("Tripwire Editor"): draws a camera's tripwires over its last picture.
// Its logic is TripwireEditorState. Closing it other than by "Tallenna" discards the drawing.
#include <memory>
#include <string>

#include <QDialog>

#include "alarms/editors/tripwireeditorstate.h"
#include "engine/camera/twebcam.h"
#include "ui/prompter.h"

namespace vdl::ui {

class EditorImage;

class Ttripedit : public QDialog {
    Q_OBJECT
  public:
    explicit Ttripedit(Prompter& prompter, QWidget* parent = nullptr);
    ~Ttripedit() override;

    bool EditTripwires(const std::string& data_folder, const vdl::engine::twebcam& camera);
    bool Open(const std::string& data_folder, const std::string& camera_folder, bool turn);
    vdl::alarms::TripwireEditorState* State() { return state_.get(); }
    EditorImage& Image1() { return *Image1_; }

    void clearbtnClick();
    void savebtnClick();

  private:
    void Redraw();

    Prompter& prompter_;
    std::unique_ptr<vdl::alarms::TripwireEditorState> state_;
    EditorImage* Image1_;
    bool saved_ = false;
};

}  // namespace vdl::ui
