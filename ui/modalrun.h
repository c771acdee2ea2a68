#pragma once
// Modal windows and the station's close. The close ends every event loop, a modal window's
// among them: its exec() returns while the close stops the cameras and saves, and once the
// handlers below it have returned the close frees the camera manager and the rest. So every
// modal window runs through RunModal, and the code after one acts only when it says the
// station is still open: a window ended by the close gave no answer of the operator's.
#include <optional>
#include <utility>

class QDialog;

namespace vdl::ui {

// The station's close has begun (set by it, cleared when a station is made or freed).
bool CloseBegun();
void SetCloseBegun(bool begun);

// The dialog's exec() code; nullopt when the close had begun before the window would open (it
// is not shown) or began while it was open.
std::optional<int> RunModal(QDialog& dialog);
// True only when the operator accepted the dialog and the close has not begun.
bool RunModalAccepted(QDialog& dialog);

// A modal window Qt makes and runs itself (QFileDialog::getOpenFileName, QColorDialog::getColor,
// QInputDialog::getItem): run's answer, or nullopt on the same terms as RunModal.
template <class Run>
auto RunModalCall(Run&& run) -> std::optional<decltype(std::forward<Run>(run)())> {
    if (CloseBegun()) return std::nullopt;
    auto answer = std::forward<Run>(run)();
    if (CloseBegun()) return std::nullopt;
    return answer;
}

}  // namespace vdl::ui
