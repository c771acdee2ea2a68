#include "ui/qtprompter.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace vdl::ui {

namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtPrompter::ShowMessage(const std::string& text, MessageKind kind) {
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

Answer QtPrompter::Ask(const std::string& text, MessageKind kind, Buttons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text), set,
                    parent_);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<std::string> QtPrompter::AskPassword(const std::string& caption) {
    QInputDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("Tgetpwstring"));
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(caption));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Ok"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace vdl::ui
