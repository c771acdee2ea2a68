#pragma once
// "Extrafunktio editori": the sixteen extra functions of a camera model or of one camera, a
// row each: enabled (e1..e16), name (n), address (u), description (h), open in browser (b).
#include <array>

#include <QDialog>

#include "engine/camera/textrafunctionrec.h"

class QCheckBox;
class QLineEdit;

namespace vdl::ui {

using ExtraFunctions = std::array<vdl::engine::textrafunctionrec, 16>;

class Textraedit : public QDialog {
    Q_OBJECT
  public:
    explicit Textraedit(QWidget* parent = nullptr);
    // Fills the rows, shows modally, writes back on "Ok"; true then. Bytes of an entry no row
    // shows are kept.
    bool Edit(ExtraFunctions& entries);
    void Open(const ExtraFunctions& entries);
    void Store(ExtraFunctions& entries) const;

  private:
    struct Row {
        QCheckBox* e;
        QLineEdit* n;
        QLineEdit* u;
        QLineEdit* h;
        QCheckBox* b;
    };
    std::array<Row, 16> rows_{};
};

}  // namespace vdl::ui
