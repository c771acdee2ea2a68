#pragma once
// What the camera manager needs of the main window: the loading window around LoadCameras,
// the camera grid (repainted whole or one cell) and an error box. The window implements it;
// the manager works without one (nothing is shown then).
#include <string>

namespace vdl::engine {

class CameraManagerView {
  public:
    virtual ~CameraManagerView() = default;

    // The loading window with its progress (done of total); the first call shows it, with the
    // hourglass cursor.
    virtual void ShowLoadingProgress(int done, int total) = 0;
    // Hides the loading window and restores the cursor.
    virtual void HideLoading() = 0;

    virtual void RepaintGrid() = 0;
    virtual void RepaintGridCell(int column, int row) = 0;
    virtual int GridColumns() const = 0;

    // An error box with an OK button.
    virtual void ShowError(const std::string& message) = 0;
};

}  // namespace vdl::engine
