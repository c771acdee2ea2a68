#pragma once
// "Pysäytän kamerat...": the small stay-on-top window shown while every camera stops, asking
// the operator to wait.
#include <QDialog>

class QLabel;

namespace vdl::ui {

inline constexpr const char* kWaitformLine =
    "Odota kunnes kamerat pysähtyvät. Tämä voi kestää jonkin aikaa...";

class Twaitform final : public QDialog {
  public:
    explicit Twaitform(QWidget* parent = nullptr);

    QString Line() const;

  private:
    QLabel* Label1_;
};

}  // namespace vdl::ui
