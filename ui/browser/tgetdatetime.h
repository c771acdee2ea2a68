#pragma once
// "Hae päivämäärä ja aika": a date and a time of day, for finding the hour file that holds
// them.
#include <optional>

#include <QDateEdit>
#include <QDialog>
#include <QTimeEdit>

namespace vdl::ui {

class Tgetdatetime final : public QDialog {
    Q_OBJECT

  public:
    explicit Tgetdatetime(QWidget* parent = nullptr);

    // Shows the pickers modally, starting from `start` (days since 1899-12-30); on "Ok" the
    // picked date plus the picked time of day, else nothing.
    std::optional<double> Execute(double start);
    // The date of the date picker plus the time of the time picker.
    double Picked() const;

    QTimeEdit& tpick() { return *tpick_; }
    QDateEdit& dpick() { return *dpick_; }

  private:
    QTimeEdit* tpick_;
    QDateEdit* dpick_;
};

}  // namespace vdl::ui
