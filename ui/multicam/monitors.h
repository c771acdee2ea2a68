#pragma once
// The monitors as the system lists them (QGuiApplication::screens(); the list index is the
// monitor number) and moving a window between them.
class QWidget;

namespace vdl::ui {

int MonitorCount();
// The number of the monitor nearest to the window's frame; 0 when there is none.
int MonitorIndexOfWindow(const QWidget& window);
// Moves the window to monitor `index`: onto its whole area with fill, else at the same offset
// from the monitor's corner as on its present one, size unchanged. False when either monitor
// is not listed, the window is already there, or it has no frame yet.
bool MoveWindowToMonitor(QWidget& window, int index, bool fill);

}  // namespace vdl::ui
