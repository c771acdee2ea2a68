// The main window's print and AVI commands: the "&Tiedosto" entries and the windows they open.
#include <QMenu>
#include <QMenuBar>

#include "ui/liveview/timagex.h"
#include "ui/printing/qtprintbackend.h"
#include "ui/printing/tpagesetup.h"
#include "ui/printing/tprintstatus.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

// Builds the print and AVI commands of the file and recordings menus and gives the station's print
// logic its access to this window. That logic reaches the picture, the layout dialog, the printer
// setup and the status window through the functions in PrintWindowSide. The progress dialog must
// be made before the AVI command, which holds a reference to it, and the AVI command before
// AddMjpegAviCommand, which asks it for its browser.
void Tsupamain::BuildPrintCommands(QMenu* file, Prompter& prompter) {
    avi_progress_ = std::make_unique<ProgressDialog>(this);
    mjpeg_avi_ = std::make_unique<MjpegAviCommand>(station_.Context(), station_.Gates(), prompter,
                                                   *this, *avi_progress_);
    PrintWindowSide side;
    // Answers with a null image when there is nothing to print: no live view, a control of width
    // 0, or no picture. Otherwise it gives the canvas, the image as the control draws it.
    side.shown_picture = [this] {
        if (!live_view_) return QImage();
        TImagex& shown = live_view_->PictureControl();
        if (shown.width() == 0 || shown.Picture().isNull()) return QImage();
        return shown.Canvas();
    };
    side.colour_depth = [this] { return MeasureColourDepth(); };
    // The dialog works on the caller's rows and columns by reference; its result is passed back
    // unchanged.
    side.edit_layout = [this](int& rows, int& columns) {
        Tpagesetup window(this);
        return window.EditLayout(rows, columns);
    };
    side.printer_setup = [this] {
        // The setup dialog belongs to the Qt backend, so with no such backend the command does
        // nothing.
        if (QtPrintBackend* qt = station_.QtPrinting()) qt->PrinterSetup(this);
    };
    side.show_status = [this] {
        if (auto* printer = station_.Printer()) {
            // The status window is made for one showing, and not at all when there is no printer.
            Tprintstatus window(this);
            window.ShowFor(*printer);
        }
    };
    PrintCommands& p = station_.Printing();
    p.SetWindowSide(std::move(side));
    // Printing comes before the entries already there ("Poistu" stays last).
    const QList<QAction*> earlier = file->actions();
    // removeAction takes an entry out without deleting it, so the same actions, with their names
    // and connections, can be put back below. Starting from A, Exit the menu ends as the print
    // entries, a separator, A, Exit.
    for (QAction* a : earlier) file->removeAction(a);
    AddCommand(file, "Print2", QStringLiteral("Tulosta nykyinen kuva"), [&p] { p.Print2Click(); });
    AddCommand(file, "PageSetup1", QStringLiteral("Sivun asetukset..."),
               [&p] { p.PageSetup1Click(); });
    AddCommand(file, "PrinterSetup1", QStringLiteral("Tulostimen asetukset..."),
               [&p] { p.PrinterSetup1Click(); });
    AddCommand(file, "PrintStatus1", QStringLiteral("Tulostuksen tila..."),
               [&p] { p.PrintStatus1Click(); });
    AddCommand(file, "Sendcurrentpagetoprinter1", QStringLiteral("Tulosta nykyinen sivu"),
               [&p] { p.Sendcurrentpagetoprinter1Click(); });
    AddCommand(file, "CancelPrinting1", QStringLiteral("Peruuta tulostus"),
               [&p] { p.CancelPrinting1Click(); });
    file->addSeparator();
    file->addActions(earlier);
    // The recordings menu is looked up by object name, so it must already exist and be named;
    // otherwise the AVI entry is left out.
    if (auto* recordings = menuBar()->findChild<QMenu*>(QStringLiteral("Recordings1")))
        AddMjpegAviCommand(recordings);
}

// The export joins the recordings selected in the recordings browser: the entry stays disabled
// while there is no browser to select them in.
void Tsupamain::AddMjpegAviCommand(QMenu* menu) {
    // The command is disabled while its export runs (the command refuses a second one too).
    QAction* a = AddCommand(menu, "CreateAVIfromselectedMJPEGfiles1",
                            QStringLiteral("Luo AVI valituista MJPEG -tiedostoista..."), [this] {
                                // The action does not exist yet when this function is created, so
                                // it is looked up by name when the command runs.
                                auto* self = findChild<QAction*>(
                                    QStringLiteral("CreateAVIfromselectedMJPEGfiles1"));
                                // The earlier state is remembered rather than assumed, so the
                                // entry goes back to what it was and is not simply switched on.
                                const bool was = self && self->isEnabled();
                                if (self) self->setEnabled(false);
                                // The destructor restores the entry on each way out, also when the
                                // export throws. A plain line after the call would be skipped then
                                // and the entry would stay disabled.
                                struct Enable {
                                    QAction* a;
                                    bool was;
                                    ~Enable() {
                                        if (a) a->setEnabled(was);
                                    }
                                } enable{self, was};
                                mjpeg_avi_->CreateAVIfromselectedMJPEGfiles1Click();
                            });
    a->setEnabled(mjpeg_avi_->HasBrowser());
}

}  // namespace vdl::ui
