#pragma once
// The mask editor ("Maskin editori"): paints a camera's motion mask over its last picture.
// Its logic is MaskEditorState; this window holds the tool bar and the picture control.
#include <memory>
#include <string>

#include <QDialog>

#include "alarms/editors/maskeditorstate.h"
#include "engine/camera/twebcam.h"
#include "ui/prompter.h"

class QToolButton;

namespace vdl::ui {

class EditorImage;

class Tmaskedit : public QDialog {
    Q_OBJECT
  public:
    explicit Tmaskedit(Prompter& prompter, QWidget* parent = nullptr);
    ~Tmaskedit() override;

    // True when the mask was saved. Without a last picture only the message is shown.
    bool EditMask(const std::string& data_folder, const vdl::engine::twebcam& camera);
    // The opening without running the dialog (EditMask and tests); false when it must not open.
    bool Open(const std::string& data_folder, const std::string& camera_folder, bool turn);
    vdl::alarms::MaskEditorState* State() { return state_.get(); }

    // The handlers.
    void maskbtnClick();
    void unmaskbtnClick();
    void clearbtnClick();
    void refreshbtnClick();
    void savebtnClick();
    void cancelbtnClick();
    void ToolButton1Click(int index);  // brush button index 0 ... 4
    // Asked when the window closes: false keeps it open.
    bool FormCloseQuery();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool Save();
    void Redraw();

    Prompter& prompter_;
    std::unique_ptr<vdl::alarms::MaskEditorState> state_;
    EditorImage* Image1_;
    QToolButton* maskbtn_;
    QToolButton* unmaskbtn_;
    QToolButton* brushes_[5];
    bool saved_ = false;
    bool closing_ = false;
};

}  // namespace vdl::ui
