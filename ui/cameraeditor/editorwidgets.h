#pragma once
// Small builders for the camera editor's windows: controls carry the station's control names
// (objectName) and the texts' room, so tests and screenshots find them by name.
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace vdl::ui::cameraeditor {

QLineEdit* NamedLine(const char* name, int max_length);
QCheckBox* NamedCheck(const char* name, const QString& text);
QRadioButton* NamedRadio(const char* name, const QString& text);
QSpinBox* NamedSpin(const char* name, int min, int max);
QPushButton* NamedButton(const char* name, const QString& text);
QComboBox* NamedCombo(const char* name, bool editable);
QLabel* NamedLabel(const char* name, const QString& text);
// The "Ok" / "Peru" row (OKBtn, CancelBtn) under a dialog; "Ok" runs on_ok, "Peru" rejects.
QWidget* OkCancelRow(QDialog& dialog, QPushButton** ok, const QString& cancel_text);

}  // namespace vdl::ui::cameraeditor
