/*
 * Prints documents by opening a QPainter on one QPrinter, drawing images through it and closing it
 * again. BeginDocument has to come before StretchDraw, which draws nothing without an active
 * painter, and EndDocument or AbortDocument closes the document. With an output path set,
 * BeginDocument takes a fresh name from NextFileName, and AbortDocument uses that stored name to
 * delete the unfinished file.
 */
#include "ui/printing/qtprintbackend.h"

#include <filesystem>

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/error.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using vdl::platform::VdlError;

QtPrintBackend::QtPrintBackend() = default;
QtPrintBackend::~QtPrintBackend() {
    if (painter_.isActive()) painter_.end();
}

QPrinter& QtPrintBackend::Printer() const {
    // PageSize and Landscape are const and may be the first to need the printer, hence the mutable
    // member.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void QtPrintBackend::SetOutputFile(const std::string& path) {
    file_ = path;
    number_ = 0;
    QPrinter& p = Printer();
    if (path.empty()) {
        p.setOutputFileName({});
        return;
    }
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool QtPrintBackend::PrinterSetup(QWidget* parent) {
    // The printer must keep its settings while the painter is drawing on it.
    if (painter_.isActive()) throw VdlError("Et voi muuttaa tulostaessa");
    QPrintDialog dialog(&Printer(), parent);
    if (!RunModalAccepted(dialog)) return false;
    // A file chosen in the dialog also gets numbered documents.
    const QString chosen = Printer().outputFileName();
    if (!chosen.isEmpty()) SetOutputFile(chosen.toStdString());
    return true;
}

std::string QtPrintBackend::NextFileName() {
    namespace fs = std::filesystem;
    const fs::path base(file_);
    const fs::path ext = base.has_extension() ? base.extension() : fs::path(".pdf");
    // For "out/kuvat.pdf" the stem is "out/kuvat", so the first candidate is "out/kuvat-1.pdf"; a
    // plain "kuvat" gets ".pdf".
    const fs::path stem = base.parent_path() / base.stem();
    for (;;) {
        fs::path candidate = stem;
        // The counter lives on between calls, so a search resumes after the last number tried.
        candidate += "-" + std::to_string(++number_);
        candidate += ext;
        std::error_code ec;
        // With an error code exists() does not throw; a failed check counts as a free name and
        // ends the loop.
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
}

void QtPrintBackend::BeginDocument() {
    QPrinter& p = Printer();
    if (!file_.empty()) {
        last_file_ = NextFileName();
        // The name must be set before begin(), which opens the output.
        p.setOutputFileName(QString::fromStdString(last_file_));
    }
    if (!painter_.begin(&p)) throw VdlError("Tulostusta ei voi aloittaa");
}

void QtPrintBackend::EndDocument() {
    if (painter_.isActive() && !painter_.end()) throw VdlError("Tulostus epäonnistui");
}

void QtPrintBackend::AbortDocument() {
    if (!painter_.isActive()) return;
    // The PDF engine cannot abort: it finishes the file, which is then removed.
    Printer().abort();
    painter_.end();
    // A file already begun is left empty; remove it rather than leave a broken document.
    if (!file_.empty() && !last_file_.empty()) {
        std::error_code ec;
        std::filesystem::remove(last_file_, ec);
    }
}

QSize QtPrintBackend::PageSize() const {
    QPrinter& p = Printer();
    return QSize(p.width(), p.height());
}

bool QtPrintBackend::Landscape() const {
    return Printer().pageLayout().orientation() == QPageLayout::Landscape;
}

void QtPrintBackend::StretchDraw(const QRect& target, const QImage& bitmap) {
    if (!painter_.isActive()) return;
    painter_.drawImage(target, bitmap);
}

}  // namespace vdl::ui
