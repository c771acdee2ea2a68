#pragma once
// The tripwire editor's state without widgets: the picture, the tripwire bitmap, and the line
// being drawn from the press point to the last drag point. A line reaches the bitmap only
// after a drag, solid, 5 pixels wide and pure red, without antialiasing (only exact red
// counts); the preview is dotted and drawn over a copy of the view.
#include <filesystem>
#include <optional>

#include <QImage>
#include <QPoint>

namespace vdl::alarms {

class TripwireEditorState {
  public:
    TripwireEditorState(QImage picture, std::filesystem::path tripwire_file);

    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    // True when a line was drawn.
    bool MouseUp();

    // "Tyhjennä": all white.
    void Clear();
    // "Tallenna": replaces tripwire.bmp whole. Raises VdlError.
    void Save();

    const QImage& Tripwires() const { return bitmap_; }
    // The picture with the tripwires red and, while dragging, the dotted preview line.
    QImage View() const;

  private:
    QImage picture_;
    QImage bitmap_;
    std::filesystem::path file_;
    std::optional<QPoint> press_, drag_;
};

}  // namespace vdl::alarms
