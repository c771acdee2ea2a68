#pragma once
// The mask editor's state without widgets: the picture, the mask, the brush and its tool, and
// whether anything changed since opening. The window draws View() and forwards the mouse.
#include <filesystem>

#include <QImage>
#include <QRect>

namespace vdl::alarms {

inline constexpr const char* kMaskChangedQuestion = "Maski on muuttunut. Tallennetaanko?";

enum class MaskTool { Mask, Unmask };

class MaskEditorState {
  public:
    // The brush sizes of ToolButton1 ... ToolButton5.
    static constexpr int kBrushSizes[5] = {2, 4, 8, 16, 32};

    // picture: the last picture as shown (320 x 240); mask_file: mask.bmp of the data folder.
    MaskEditorState(QImage picture, std::filesystem::path mask_file);

    // A square of the brush size centred on (x, y), moved inside the picture, becomes masked
    // (pure red) or unmasked (white); returns the square.
    QRect PaintBrush(int x, int y);
    void MouseDown(int x, int y, bool left);
    void MouseMove(int x, int y);
    void MouseUp(bool left);

    void SetBrushSize(int size) { brush_ = size; }
    int BrushSize() const { return brush_; }
    void SetTool(MaskTool tool) { tool_ = tool; }
    MaskTool Tool() const { return tool_; }

    // "Tyhjennä": all white. "Palauta": the saved mask again. Both count as a change.
    void Clear();
    void Restore();
    // "Tallenna": the mask replaces mask.bmp whole; clears the changed flag. Raises VdlError.
    void Save();

    bool Changed() const { return changed_; }
    const QImage& Mask() const { return mask_; }
    // The picture with the masked pixels red.
    QImage View() const;

  private:
    QImage picture_;
    QImage mask_;
    std::filesystem::path file_;
    int brush_ = 8;
    MaskTool tool_ = MaskTool::Mask;
    bool painting_ = false;
    bool changed_ = false;
};

}  // namespace vdl::alarms
