#pragma once
// Every window the station opens for the operator to answer (a question, a message, a file,
// folder, printer, period or compressor window) opens above the window the operator acted in
// and belongs to it: the modal window in front when there is one, else the active window, else
// the window the dialog was made for. While that window, or any other shown window of the
// station, stays on top (the player, a progress window, a display window), the dialog stays on
// top as well: beneath one it could be neither seen nor answered, while it blocks the station.
#include <QObject>
#include <QWidget>

namespace vdl::ui {

// The window the operator acts in now; `fallback` (the main window) when none of the station's
// windows is active.
QWidget* ActingWindow(QWidget* fallback);

// Places a modal dialog that is about to be shown: it belongs to the acting window and stays on
// top when it must (above). A dialog made to stay on top keeps that.
void PlaceAboveActingWindow(QWidget& dialog);

// Installed on the application for the station's run: every modal dialog is placed as above
// when it is shown, whoever made it.
class DialogOwnerFilter final : public QObject {
  public:
    DialogOwnerFilter();
    ~DialogOwnerFilter() override;
    DialogOwnerFilter(const DialogOwnerFilter&) = delete;
    DialogOwnerFilter& operator=(const DialogOwnerFilter&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vdl::ui
