#pragma once
// The period dialog ("Hae päivä / aikaväli"): start and end as a date and a time of day each.
#include <QDialog>

class QDateEdit;
class QTimeEdit;

namespace vdl::ui {

class Tgetdatetimeperiod : public QDialog {
    Q_OBJECT
  public:
    explicit Tgetdatetimeperiod(QWidget* parent = nullptr);
    // Date-times in and out; false on "Peru", when nothing changes.
    bool GetPeriod(double& start, double& end);
    void Open(double start, double end);
    void Read(double& start, double& end) const;

  private:
    QDateEdit *sd_, *ed_;
    QTimeEdit *st_, *et_;
};

}  // namespace vdl::ui
