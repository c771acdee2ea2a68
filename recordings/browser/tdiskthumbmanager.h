#pragma once
// The recordings browser: one listing (timagecollection), the grid's state over it (columns,
// cursor, selection), the grid's mouse and key handling, lazily built thumbnails and the
// events the main window binds. Widget-free: the window's grid feeds it clicks and keys and
// paints what it says; the grid's repaints come back through OnRepaint / OnCellChanged.
//
// Main thread only, except the thumbnails, which a ThumbnailWorker builds; the window calls
// CollectThumbnails when the worker says some are ready.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "recordings/browser/browsericons.h"
#include "recordings/browser/timagecollection.h"
#include "recordings/browser/thumbnailworker.h"
#include "recordings/recordingbrowser.h"

namespace vdl::rec {

// Modifier keys at the last grid event.
enum GridShift : int { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4 };
// Keys the grid acts on.
enum GridKey : int { kKeyOther = 0, kKeyEnter = 13, kKeyDelete = 46 };

class tdiskthumbmanager final : public RecordingBrowser {
  public:
    // notify is called from the thumbnail worker when thumbnails are ready; the window turns
    // it into a CollectThumbnails call on the main thread.
    tdiskthumbmanager(BrowserIcons icons, std::function<void()> notify = {});
    ~tdiskthumbmanager() override;

    // Events, bound by the main window.
    std::function<void()> OnSelect;
    std::function<void()> OnRightClick;
    std::function<void()> OnOpen;
    std::function<void(int key)> OnDeleteKey;
    std::function<void()> OnFolderChanged;
    std::function<void()> OnLoadBegin;
    std::function<void()> OnLoadEnd;
    // The grid's side: the whole grid, or one cell, needs painting again.
    std::function<void()> OnRepaint;
    std::function<void(int n)> OnCellChanged;
    // The current camera's picture-flip setting, asked when a thumbnail is requested.
    std::function<bool()> CurrentFlip;

    // ---- RecordingBrowser ----------------------------------------------------------------
    int CurrentIndex() const override { return current_index_; }
    std::string CurrentFile() const override { return current_file_; }
    std::string CurrentFolder() const override { return current_folder_; }
    int Count() const override { return collection_.Count(); }
    void SelectIndex(int n) override;
    void SelectNext() override;
    void SelectPrevious() override;
    std::vector<std::string> GetSelectedFiles(int kinds) const override;
    std::vector<std::string> ListedFiles() const override { return collection_.Paths(); }

    // Lists the folder (its canonical form; the process's folder is never changed). "" empties
    // the browser. Throws VdlError "<path>: hakemistoa ei löytynyt" for a missing folder.
    void OpenFolder(const std::string& path);
    // Lists the open folder again (selection and thumbnails go); never throws.
    void Refresh();
    void NoteNewRecording() { ++pending_; }
    void FlushPendingRefresh();
    void SetKinds(int kinds);
    void SetThumbnailsOn(bool on);
    bool ThumbnailsOn() const { return thumbnails_on_; }
    void SetNewestFirst(bool on) { collection_.SetNewestFirst(on); }
    void PreloadThumbnails();
    void StopLoading();
    void SetActive(bool on) { active_ = on; }
    bool Active() const { return active_; }

    // Layout: the window says how wide the grid is.
    void SetGridWidth(int pixels);
    void LayoutGrid();
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The entry under the grid cursor (1-based; 0 with an empty listing).
    int CursorIndex() const { return cursor_; }
    int CellIndex(int column, int row) const { return row * columns_ + column + 1; }

    void SelectAll();
    bool Selected(int n) const;

    // Grid handlers. n is the entry of the cell concerned (row × columns + column + 1).
    void GridMouseDown(int shift);
    void GridKeyDown(int key, int shift);
    void GridClick(int n);
    void GridDblClick(int n);
    void GridKeyPress(char ch);
    void GridKeyUp(int key, int shift);
    // Right button released on cell n (0: not on a cell). Returns true when the grid's menu
    // should pop up.
    bool GridMouseUp(bool right_button, int shift, int n);

    // What cell n shows: its thumbnail, or its icon (asking the worker for the thumbnail when
    // thumbnails are on and none is in yet).
    QImage CellPicture(int n);
    std::string CellCaptionOf(int n) const;
    bool HasThumbnail(int n) const;
    // Stores the thumbnails the worker has finished for this listing; returns how many.
    int CollectThumbnails();
    // Waits until the worker has built everything asked for (tests, benchmarks).
    void WaitThumbnails();

    const timagecollection& Collection() const { return collection_; }
    int Kinds() const { return kinds_; }
    int ReadLimit() const;

  private:
    struct Entry {
        QImage thumbnail;
        bool selected = false;
        bool requested = false;
    };

    void AllocEntries(int n);
    void FreeThumbnails();
    void Repaint();
    void CellChanged(int n);
    void MoveCursor(int n);
    bool Valid(int n) const { return n >= 1 && n <= Count(); }
    Entry& At(int n) { return entries_[static_cast<std::size_t>(n - 1)]; }
    const Entry& At(int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }

    BrowserIcons icons_;
    std::function<void()> notify_;
    int last_key_ = 0;
    int kinds_ = 23;
    bool thumbnails_on_ = true;
    std::string current_folder_;
    std::vector<Entry> entries_;
    std::string current_file_;
    int shift_ = 0;
    int current_index_ = 0;
    bool active_ = false;
    timagecollection collection_;
    int pending_ = 0;
    int grid_width_ = 0;
    int columns_ = 1;
    int rows_ = 0;
    int cursor_ = 0;
    bool preloading_ = false;
    std::uint64_t generation_ = 0;
    std::unique_ptr<ThumbnailWorker> worker_;
};

}  // namespace vdl::rec
