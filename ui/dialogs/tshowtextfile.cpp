/*
 * Shows a text in a list and saves, copies, reloads or prints it. LoadFile and LoadText fill
 * model_, and the buttons take their lines from it, so they work on what is shown and not on the
 * file; only RefreshClick reads path_ again. ShowFile and ShowText put the modal loop around the
 * loading and empty the model afterwards. Printing goes from PrintClick through the replaceable
 * ChoosePrinter to PrintOn.
 */
#include "ui/dialogs/tshowtextfile.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "ui/dialogs/textfilelines.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tshowtextfile::Tshowtextfile(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("showtextfile"));
    setWindowTitle(QStringLiteral("Otsikkonäyttö"));
    setSizeGripEnabled(true);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    ListBox1_ = new QListView(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    // With uniform rows the view need not measure every line, which would decode them all.
    ListBox1_->setUniformItemSizes(true);
    ListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1_->setModel(&model_);
    layout->addWidget(ListBox1_, 1);
    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& text,
                                        void (Tshowtextfile::*click)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // "Sulje" below is left as the one button that Enter can press.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        buttons->addWidget(b);
        return b;
    };
    button("SaveBtn", QStringLiteral("Tallenna..."), &Tshowtextfile::SaveClick);
    button("CopyBtn", QStringLiteral("Kopioi"), &Tshowtextfile::CopyClick);
    button("RefreshBtn", QStringLiteral("Virkistä"), &Tshowtextfile::RefreshClick);
    button("PrintBtn", QStringLiteral("Tulosta"), &Tshowtextfile::PrintClick);
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Sulje"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The print dialog writes the operator's choices into the printer it was given; a cancelled
    // dialog gives null, and PrintClick then prints nothing.
    ChoosePrinter = [this]() -> std::unique_ptr<QPrinter> {
        auto printer = std::make_unique<QPrinter>();
        QPrintDialog dialog(printer.get(), this);
        if (!RunModalAccepted(dialog)) return nullptr;
        return printer;
    };
}

void Tshowtextfile::LoadFile(const std::string& path, const std::string& title) {
    path_ = path;
    // Emptied first, so that a failed read does not leave the previous file's lines under the new
    // title.
    model_.SetLines({});
    setWindowTitle(QString::fromStdString(title) + QStringLiteral("Näyttö"));
    if (auto lines = ReadTextLines(path)) model_.SetLines(std::move(*lines));
}

void Tshowtextfile::LoadText(const std::string& text, const std::string& title) {
    // A text has no file behind it, and the path of an earlier LoadFile must not be reloaded over
    // it.
    path_.clear();
    setWindowTitle(QString::fromStdString(title) + QStringLiteral("Näyttö"));
    // QByteArray copies the characters, so the caller's string need not outlive the call.
    model_.SetLines(TextLines(QByteArray(text.data(), static_cast<qsizetype>(text.size()))));
}

void Tshowtextfile::ShowFile(const std::string& path, const std::string& title) {
    LoadFile(path, title);
    RunModal(*this);
    // Frees the text once the window has closed; a long log would otherwise stay in memory as long
    // as the viewer.
    model_.SetLines({});
}

void Tshowtextfile::ShowText(const std::string& text, const std::string& title) {
    LoadText(text, title);
    RunModal(*this);
    model_.SetLines({});
}

void Tshowtextfile::SaveClick() {
    FileChoice choice;
    choice.title = "Tallenna";
    choice.filter = "Tekstitiedostot (*.txt);;Kaikki tiedostot (*)";
    auto chosen = prompter_.ChooseSaveFile(choice);
    if (!chosen || chosen->empty()) return;
    std::string target = *chosen;
    // The default extension.
    const auto slash = target.find_last_of('/');
    // Only the file name is searched for a dot, not the folders: "/logs.d/today" becomes
    // "/logs.d/today.txt", while "/logs.d/today.log" stays.
    if (target.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        target += ".txt";
    QFile out(QString::fromStdString(target));
    // Made from the lines in memory before the target is truncated, so saving over the shown file
    // works. Line ends become CR LF whatever the source had.
    const QByteArray bytes = JoinCrLf(Lines()).toUtf8();
    // Writes are buffered, so a full disk may show only at the flush; a short write counts as a
    // failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(bytes) != bytes.size() || !out.flush()) {
        prompter_.ShowMessage("Tiedostoa " + target + " ei voi kirjoittaa", MessageKind::Error);
    }
}

void Tshowtextfile::CopyClick() {
    QApplication::clipboard()->setText(JoinCrLf(Lines()));
}

void Tshowtextfile::RefreshClick() {
    // Read into a local first: when it fails, the lines on show stay, unlike in LoadFile.
    auto lines = ReadTextLines(path_);
    if (!lines) {
        prompter_.ShowMessage("Tiedosto " + path_ + " ei ole olemassa", MessageKind::Error);
        return;
    }
    model_.SetLines(std::move(*lines));
}

void Tshowtextfile::PrintClick() {
    if (model_.rowCount() == 0) {
        prompter_.ShowMessage(kEmptyLogPrintText, MessageKind::Information);
        return;
    }
    // Calling an empty std::function would throw.
    if (!ChoosePrinter) return;
    auto printer = ChoosePrinter();
    if (printer) PrintOn(*printer);
}

void Tshowtextfile::PrintOn(QPrinter& printer) {
    const QStringList lines =
        PrintedLines(windowTitle(), QDate::currentDate().toString(QStringLiteral("d.M.yyyy")),
                     QTime::currentTime().toString(QStringLiteral("H:mm")), Lines());
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompter_.ShowMessage("Tulostus ei onnistu", MessageKind::Error);
        return;
    }
    QFont font(QStringLiteral("Monospace"), 9);
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    const QRect page = painter.viewport();
    const int line_height = painter.fontMetrics().lineSpacing();
    // drawText takes y as the baseline, so the first line starts one line height down.
    int y = line_height;
    for (const auto& line : lines) {
        // With a line height of 20 and a page height of 100, lines are drawn at 20, 40, 60 and 80;
        // the next, at 100, is past 80 and opens a new page.
        if (y > page.height() - line_height) {
            printer.newPage();
            y = line_height;
        }
        painter.drawText(0, y, line);
        y += line_height;
    }
    painter.end();
}

}  // namespace vdl::ui
