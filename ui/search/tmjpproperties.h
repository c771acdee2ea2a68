#pragma once
// "Tiedoston ominaisuudet": a recording's name, size and the hour it covers.
#include <string>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vdl::ui {

class Tmjpproperties final : public QDialog {
    Q_OBJECT

  public:
    explicit Tmjpproperties(QWidget* parent = nullptr);

    // Fills the window from the file and shows it modally. Throws VdlError "Et voi avata
    // tiedostoa <name>" (before showing anything) when the file cannot be opened.
    void ShowFile(const std::string& name);
    // Fills the window without showing it.
    void Fill(const std::string& name);

    QLineEdit& Edit1() { return *Edit1_; }
    QLabel& SizeLabel() { return *size_; }
    QLabel& StartLabel() { return *start_; }
    QLabel& EndLabel() { return *end_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* Edit1_;
    QLabel* size_;
    QLabel* start_;
    QLabel* end_;
    QPushButton* Button1_;
};

}  // namespace vdl::ui
