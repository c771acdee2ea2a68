#pragma once
// The progress window of a long export as the export's logic sees it: a caption, a bar of
// 0..100, a label and the operator's "Peru".
#include <string>

namespace vdl::ui {

class ExportProgress {
  public:
    virtual ~ExportProgress() = default;
    // Caption set, bar 0, label empty, cancel flag cleared; the window stays hidden.
    virtual void Prepare(const std::string& caption) = 0;
    virtual void ShowIfHidden() = 0;
    virtual void SetBar(int percent) = 0;
    virtual void SetLabel(const std::string& text) = 0;
    virtual bool Cancelled() const = 0;
    virtual void Hide() = 0;
};

}  // namespace vdl::ui
