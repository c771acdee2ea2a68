/*
 * Puts questions to the operator through modal Qt dialogs and turns the outcome into
 * standard-library values. The methods take their owner window from Owner and run the dialog
 * modally. A dialog that was cancelled or cut short becomes an empty optional, or the refusal that
 * fits the buttons in Ask. The file and folder choosers share PathOf for that step.
 */
#include "ui/qtprompter.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include "ui/dialogowner.h"
#include "ui/preferences/captionpreview.h"
#include "ui/preferences/tfontdialog.h"
#include "ui/modalrun.h"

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
    // Reached only by a value outside the three kinds above; the box then shows no icon.
    return QMessageBox::NoIcon;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The folder and name the file dialog starts with.
QString StartPath(const FileChoice& choice) {
    // Folder and name are joined only when both are given: "/clips" and "a.avi" give
    // "/clips/a.avi". Otherwise the one that is there is used alone.
    if (choice.folder.empty()) return Q(choice.default_name);
    if (choice.default_name.empty()) return Q(choice.folder);
    return QDir(Q(choice.folder)).filePath(Q(choice.default_name));
}

// Merges two forms of "nothing chosen" into nullopt: no value from the modal run, and the empty
// string Qt's static dialogs return on cancel. A chosen path is made absolute and returned as
// UTF-8.
std::optional<std::string> PathOf(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return std::nullopt;
    return QFileInfo(*path).absoluteFilePath().toStdString();
}

}  // namespace

// Looked up anew for each dialog, since the window in use changes between calls. parent_ is a
// QPointer, so a destroyed parent reads as null instead of dangling.
QWidget* QtPrompter::Owner() const {
    return ActingWindow(parent_);
}

void QtPrompter::ShowMessage(const std::string& text, MessageKind kind) {
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text),
                    QMessageBox::Ok, Owner());
    // By default Qt guesses the format, and a message holding something like "<b>" could be drawn
    // as markup instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
}

Answer QtPrompter::Ask(const std::string& text, MessageKind kind, Buttons buttons) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(IconOf(kind), QStringLiteral("Vardolin Pro"), QString::fromStdString(text), set,
                    Owner());
    box.setTextFormat(Qt::PlainText);
    // A box the station's close ended gets the refusal its buttons allow.
    switch (RunModal(box).value_or(QMessageBox::Cancel)) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            // A Yes/No box offers no Cancel, so a run without a value becomes No there; with the
            // other button sets it becomes Cancel, even for a box that has only Ok.
            return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<std::string> QtPrompter::AskPassword(const std::string& caption) {
    QInputDialog dialog(Owner());
    dialog.setObjectName(QStringLiteral("Tgetpwstring"));
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(caption));
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Ok"));
    // nullopt means the prompt was not accepted. An accepted but blank entry comes back as an
    // empty string, so callers can tell the two apart.
    if (!RunModalAccepted(dialog)) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::optional<std::string> QtPrompter::ChooseOpenFile(const FileChoice& choice) {
    return PathOf(RunModalCall([&] {
        return QFileDialog::getOpenFileName(Owner(), Q(choice.title), StartPath(choice),
                                            Q(choice.filter));
    }));
}

std::optional<std::string> QtPrompter::ChooseSaveFile(const FileChoice& choice) {
    return PathOf(RunModalCall([&] {
        return QFileDialog::getSaveFileName(Owner(), Q(choice.title), StartPath(choice),
                                            Q(choice.filter));
    }));
}

std::optional<std::string> QtPrompter::ChooseFolder(const std::string& title,
                                                    const std::string& start) {
    return PathOf(RunModalCall(
        [&] { return QFileDialog::getExistingDirectory(Owner(), Q(title), Q(start)); }));
}

std::optional<int> QtPrompter::ChooseFromList(const std::string& title,
                                              const std::vector<std::string>& items,
                                              int current) {
    if (items.empty()) return std::nullopt;
    QStringList list;
    for (const auto& item : items) list << Q(item);
    bool ok = false;
    const auto picked = RunModalCall([&] {
        // A negative current starts on the first item. The false makes the list read-only, so the
        // operator can't type a text that is not in it.
        return QInputDialog::getItem(Owner(), Q(title), Q(title), list, current < 0 ? 0 : current,
                                     false, &ok);
    });
    if (!picked || !ok) return std::nullopt;
    // Qt returns the chosen text, not its place, so the place is searched for. Equal texts give
    // the first one: for A, B, A, picking the last A returns 0.
    const auto index = list.indexOf(*picked);
    if (index < 0) return std::nullopt;
    return static_cast<int>(index);
}

std::optional<FontChoice> QtPrompter::ChooseFont(const std::string& title,
                                                 const FontChoice& start) {
    // Our own dialog: Qt's font dialog has no colour.
    Tfontdialog dialog(Owner());
    return dialog.Execute(title, start);
}

std::optional<std::uint32_t> QtPrompter::ChooseColour(const std::string& title,
                                                      std::uint32_t start) {
    const auto picked = RunModalCall(
        [&] { return QColorDialog::getColor(ColourOfBgr(start), Owner(), Q(title)); });
    // getColor reports a cancel as an invalid colour, so both tests are needed.
    if (!picked || !picked->isValid()) return std::nullopt;
    return BgrOfColour(*picked);
}

}  // namespace vdl::ui
