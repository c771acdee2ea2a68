#pragma once
// The main window's print commands ("&Tiedosto"), each behind the operator gate: print the
// picture on display in the next cell, choose the grid, choose the printer, watch the page in
// progress, send it or cancel it. What they need of the windows comes through PrintWindowSide.
#include <functional>

#include <QImage>

#include "engine/settings/tmaincontext.h"
#include "recordings/printing/tacprinter.h"
#include "ui/passwordgates.h"

namespace vdl::ui {

struct PrintWindowSide {
    // The main view's picture as displayed; a null image when it shows nothing.
    std::function<QImage()> shown_picture;
    // The screen's colour depth in bits per pixel.
    std::function<int()> colour_depth;
    // The page-setup window: true on "Ok", the values updated.
    std::function<bool(int& rows, int& columns)> edit_layout;
    // The printer-setup dialog.
    std::function<void()> printer_setup;
    // The print-status window, modal.
    std::function<void()> show_status;
};

class PrintCommands {
  public:
    PrintCommands(vdl::engine::tmaincontext& context, PasswordGates& gates);

    void SetWindowSide(PrintWindowSide side) { side_ = std::move(side); }

    // Raise VdlError with the text the operator sees ("Nothing on display", "Et voi muuttaa
    // tulostaessa", ...); a denied gate raises too.
    void Print2Click();
    // The grid is given to the printer first and stored in EXTRA1 only when the printer took
    // it, so the record never holds a grid the printer refused.
    void PageSetup1Click();
    void PrinterSetup1Click();
    void PrintStatus1Click();
    void Sendcurrentpagetoprinter1Click();
    void CancelPrinting1Click();

  private:
    vdl::rec::tacprinter& Printer();

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    PrintWindowSide side_;
};

}  // namespace vdl::ui
