/*
 * Builds single Qt controls, each with its object name and the limits or texts passed in, plus a
 * button row for dialogs. The controls are created without a parent; they get an owner once the
 * caller puts them in a layout installed on a widget.
 */
#include "ui/cameraeditor/editorwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace vdl::ui::cameraeditor {

QLineEdit* NamedLine(const char* name, int max_length) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    // The limit also holds for text set by code, so a longer value is cut when it is loaded into
    // the field.
    e->setMaxLength(max_length);
    return e;
}

QCheckBox* NamedCheck(const char* name, const QString& text) {
    auto* c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QRadioButton* NamedRadio(const char* name, const QString& text) {
    auto* r = new QRadioButton(text);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QSpinBox* NamedSpin(const char* name, int min, int max) {
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

QPushButton* NamedButton(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog push buttons are auto-default unless told otherwise, and Enter in a line
    // edit could then click one.
    b->setAutoDefault(false);
    return b;
}

QComboBox* NamedCombo(const char* name, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    return c;
}

QLabel* NamedLabel(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Only the cancel button is wired here. The caller gets the other button through ok and must
// connect it.
QWidget* OkCancelRow(QDialog& dialog, QPushButton** ok, const QString& cancel_text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addStretch();
    *ok = NamedButton("OKBtn", QStringLiteral("Ok"));
    auto* cancel = NamedButton("CancelBtn", cancel_text);
    layout->addWidget(*ok);
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return row;
}

}  // namespace vdl::ui::cameraeditor
