#pragma once
// "Kameran määritykset": the picture and page addresses of a camera without a model, on the
// camera editor's working copy.
#include <QDialog>

#include "engine/camera/twebcamsettings.h"

class QCheckBox;
class QLineEdit;

namespace vdl::ui {

class Tadvancedcam : public QDialog {
    Q_OBJECT
  public:
    explicit Tadvancedcam(QWidget* parent = nullptr);
    // Fills the controls from the record, shows modally, writes back only on "Ok".
    bool EditUrls(vdl::engine::twebcamsettings& settings);
    void Open(const vdl::engine::twebcamsettings& settings);
    void Store(vdl::engine::twebcamsettings& settings) const;

  private:
    QLineEdit *Edit8_, *Edit9_, *Edit10_, *Edit11_;
    QCheckBox *CheckBox1_, *CheckBox2_;
    QLineEdit *Edit1_, *Edit2_, *Edit3_, *Edit4_, *Edit5_, *Edit6_;
};

}  // namespace vdl::ui
