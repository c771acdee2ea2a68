#include "ui/qtprompter.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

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

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The folder and name the file dialog starts with.
QString StartPath(const FileChoice& choice) {
    if (choice.folder.empty()) return Q(choice.default_name);
    if (choice.default_name.empty()) return Q(choice.folder);
    return QDir(Q(choice.folder)).filePath(Q(choice.default_name));
}

std::optional<std::string> PathOf(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return QFileInfo(path).absoluteFilePath().toStdString();
}

QColor ColourOf(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t BgrOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

}  // namespace

void QtPrompter::ShowMessage(const std::string& text, MessageKind kind) {
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

Answer QtPrompter::Ask(const std::string& text, MessageKind kind, Buttons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text), set,
                    parent_);
    box.setTextFormat(Qt::PlainText);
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

std::optional<std::string> QtPrompter::ChooseOpenFile(const FileChoice& choice) {
    return PathOf(QFileDialog::getOpenFileName(parent_, Q(choice.title), StartPath(choice),
                                               Q(choice.filter)));
}

std::optional<std::string> QtPrompter::ChooseSaveFile(const FileChoice& choice) {
    return PathOf(QFileDialog::getSaveFileName(parent_, Q(choice.title), StartPath(choice),
                                               Q(choice.filter)));
}

std::optional<std::string> QtPrompter::ChooseFolder(const std::string& title,
                                                    const std::string& start) {
    return PathOf(QFileDialog::getExistingDirectory(parent_, Q(title), Q(start)));
}

std::optional<int> QtPrompter::ChooseFromList(const std::string& title,
                                              const std::vector<std::string>& items,
                                              int current) {
    if (items.empty()) return std::nullopt;
    QStringList list;
    for (const auto& item : items) list << Q(item);
    bool ok = false;
    const QString picked = QInputDialog::getItem(parent_, Q(title), Q(title), list,
                                                 current < 0 ? 0 : current, false, &ok);
    if (!ok) return std::nullopt;
    const auto index = list.indexOf(picked);
    if (index < 0) return std::nullopt;
    return static_cast<int>(index);
}

std::optional<FontChoice> QtPrompter::ChooseFont(const std::string& title,
                                                 const FontChoice& start) {
    QFont font(Q(start.name), start.size);
    font.setBold((start.style & kFontBold) != 0);
    font.setItalic((start.style & kFontItalic) != 0);
    font.setUnderline((start.style & kFontUnderline) != 0);
    font.setStrikeOut((start.style & kFontStrikeOut) != 0);
    bool ok = false;
    const QFont picked = QFontDialog::getFont(&ok, font, parent_, Q(title));
    if (!ok) return std::nullopt;
    FontChoice out;
    out.name = picked.family().toStdString();
    out.size = picked.pointSize() > 0 ? picked.pointSize() : start.size;
    out.style = (picked.bold() ? kFontBold : 0) | (picked.italic() ? kFontItalic : 0) |
                (picked.underline() ? kFontUnderline : 0) |
                (picked.strikeOut() ? kFontStrikeOut : 0);
    // Qt's font dialog has no colour: the one chosen before is kept.
    out.colour = start.colour;
    return out;
}

std::optional<std::uint32_t> QtPrompter::ChooseColour(const std::string& title,
                                                      std::uint32_t start) {
    const QColor picked = QColorDialog::getColor(ColourOf(start), parent_, Q(title));
    if (!picked.isValid()) return std::nullopt;
    return BgrOf(picked);
}

}  // namespace vdl::ui
