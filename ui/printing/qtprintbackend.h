#pragma once
// The printer object's printing through Qt Print Support: one QPrinter (made at first use, so
// the start-up never waits for the print system), a page per document, bitmaps stretched with
// QPainter. Printing to a file gives each document the next free running number
// ("kuvat.pdf" becomes "kuvat-1.pdf", "kuvat-2.pdf", ...), so no page replaces another.
#include <memory>
#include <string>

#include <QPainter>

#include "recordings/printing/printbackend.h"

class QPrinter;
class QWidget;

namespace vdl::ui {

class QtPrintBackend final : public vdl::rec::PrintBackend {
  public:
    QtPrintBackend();
    ~QtPrintBackend() override;

    // PDF to numbered files beside `path` instead of the system's printer; an empty path goes
    // back to the printer. Page margins are 0: a file has no unprintable edge.
    void SetOutputFile(const std::string& path);
    // The printer chosen in Qt's print dialog; false when it was cancelled.
    bool PrinterSetup(QWidget* parent);
    // The file the last document went to (file output only).
    const std::string& LastFile() const { return last_file_; }
    QPrinter& Printer() const;

    void BeginDocument() override;
    void EndDocument() override;
    void AbortDocument() override;
    QSize PageSize() const override;
    bool Landscape() const override;
    void StretchDraw(const QRect& target, const QImage& bitmap) override;

  private:
    std::string NextFileName();

    mutable std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::string file_;
    std::string last_file_;
    int number_ = 0;
};

}  // namespace vdl::ui
