/*
 * Carries out the print menu's commands on the printer held by the shared context. Every command
 * passes the operator gate first and then fetches the printer through Printer(), so a denied
 * password or a missing printer ends it by exception before any window opens or the page changes.
 * The window callbacks are optional: without one, a command falls back to a default or does
 * nothing more.
 */
#include "ui/printing/printcommands.h"

#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::ui {

namespace {
constexpr const char* kNothingShown = "Nothing on display";
constexpr const char* kNoPrinter = "Tulostinta ei ole luotu";
}  // namespace

PrintCommands::PrintCommands(vdl::engine::tmaincontext& context, PasswordGates& gates)
    : context_(context), gates_(gates) {}

// Looked up anew for each command, so the reference is never kept between commands.
vdl::rec::tacprinter& PrintCommands::Printer() {
    if (!context_.Printer) throw vdl::platform::VdlError(kNoPrinter);
    return *context_.Printer;
}

void PrintCommands::Print2Click() {
    gates_.CheckOperatorPassword();
    auto& printer = Printer();
    // An unset callback yields a null image and so ends in the same error as an empty view.
    const QImage shown = side_.shown_picture ? side_.shown_picture() : QImage();
    if (shown.isNull() || shown.width() == 0) throw vdl::platform::VdlError(kNothingShown);
    // Without a callback the picture is printed as 24 bits per pixel.
    const int depth = side_.colour_depth ? side_.colour_depth() : 24;
    printer.PrintJPEG(vdl::platform::EncodeJpeg(shown, 100), depth);
}

void PrintCommands::PageSetup1Click() {
    gates_.CheckOperatorPassword();
    auto& printer = Printer();
    if (!side_.edit_layout) return;
    int rows = context_.Extra1.PrintRows(), columns = context_.Extra1.PrintColumns();
    // The window edits local copies, so cancelling it changes neither the printer nor the stored
    // grid.
    if (!side_.edit_layout(rows, columns)) return;
    printer.SetRows(rows);
    printer.SetColumns(columns);
    context_.Extra1.SetPrintRows(rows);
    context_.Extra1.SetPrintColumns(columns);
}

void PrintCommands::PrinterSetup1Click() {
    gates_.CheckOperatorPassword();
    // Another printer under an open page would split one page over two devices.
    if (Printer().Printing()) throw vdl::platform::VdlError(vdl::rec::kPrintBusy);
    if (side_.printer_setup) side_.printer_setup();
}

void PrintCommands::PrintStatus1Click() {
    gates_.CheckOperatorPassword();
    // Called only for its exception when there is no printer; the result is not needed.
    Printer();
    if (side_.show_status) side_.show_status();
}

void PrintCommands::Sendcurrentpagetoprinter1Click() {
    gates_.CheckOperatorPassword();
    Printer().EndJob();
}

void PrintCommands::CancelPrinting1Click() {
    gates_.CheckOperatorPassword();
    Printer().AbortJob();
}

}  // namespace vdl::ui
