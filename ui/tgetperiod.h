#pragma once
// "Valitse aikajakso": the start and end of a period. Only the times of day can be changed;
// the dates stay as given.
#include <QDialog>
#include <QTimeEdit>

namespace vdl::ui {

class Tgetperiod final : public QDialog {
    Q_OBJECT

  public:
    explicit Tgetperiod(QWidget* parent = nullptr);

    // Shows the two date-times (days since 1899-12-30) modally; on "Ok" writes them back.
    // False when the window was closed some other way.
    bool Execute(double& start, double& end);
    // The date-time of the given date with the picker's time of day.
    static double WithTimeOf(double date_time, const QTime& time);

    QTimeEdit& stp() { return *stp_; }
    QTimeEdit& etp() { return *etp_; }

  protected:
    void reject() override {}  // no close box, no Escape: "Ok" ends it

  private:
    QTimeEdit* stp_;
    QTimeEdit* etp_;
};

}  // namespace vdl::ui
