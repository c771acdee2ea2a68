#pragma once
// "PTZ toiminnot": a model's ten pan-tilt-zoom addresses, its preset template and count, and
// its click-to-centre style.
#include <array>

#include <QDialog>

#include "engine/models/tcameradefinition.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace vdl::ui {

class Tptz : public QDialog {
    Q_OBJECT
  public:
    explicit Tptz(QWidget* parent = nullptr);
    // Fills, shows modally, writes back on "Ok"; true then.
    bool Edit(vdl::engine::tcameradefinition& model);
    void Open(const vdl::engine::tcameradefinition& model);
    void Store(vdl::engine::tcameradefinition& model) const;

  private:
    std::array<QLineEdit*, vdl::engine::tcameradefinition::kPtzCount> edits_{};
    QLineEdit* presetedit_;
    QSpinBox* npspin_;
    QComboBox* ComboBox1_;
};

}  // namespace vdl::ui
