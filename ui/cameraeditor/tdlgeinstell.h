#pragma once
// "Capture Driver": one list of the capture devices ("description version"); made and freed
// at each use of "VFW ajuri...".
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

class QComboBox;

namespace vdl::ui {

class TDlgEinstell : public QDialog {
    Q_OBJECT
  public:
    TDlgEinstell(const std::vector<std::string>& drivers, int selected, QWidget* parent = nullptr);
    // The chosen entry's index on "Ok"; nothing on "Peru" or with an empty list.
    std::optional<int> Choose();
    std::string EntryText(int index) const;

  private:
    QComboBox* ComboBox1_;
};

}  // namespace vdl::ui
