#pragma once
// "Proxyasetukset": the proxy the camera drivers use. "Ok" keeps the dialog open while the port
// is no number in 0..65535.
#include <QDialog>

#include "ui/preferences/proxysettings.h"
#include "ui/prompter.h"

class QCheckBox;
class QLineEdit;

namespace vdl::ui {

class Tproxysetup final : public QDialog {
  public:
    Tproxysetup(Prompter& prompter, QWidget* parent = nullptr);

    // Shows the values; on "Ok" they hold what was typed and the answer is true.
    bool Execute(ProxyValues& values);
    void Fill(const ProxyValues& values);
    // "Ok" without the modal loop: true when the dialog closed.
    bool OkClick();
    ProxyValues Values() const;

  private:
    Prompter& prompter_;
    QCheckBox* CheckBox1_ = nullptr;
    QLineEdit *Edit1_ = nullptr, *Edit2_ = nullptr, *Edit3_ = nullptr, *Edit4_ = nullptr;
};

}  // namespace vdl::ui
