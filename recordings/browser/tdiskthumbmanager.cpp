/*
 * Holds one folder listing and, beside it, an Entry per listed item with its selection mark and
 * thumbnail; both are reached by the same numbers, starting at 1. OpenFolder fills them, the grid
 * handlers change selection and current entry, and the window hears of it through the events.
 * Painting drives the thumbnails: CellPicture asks the worker, and CollectThumbnails stores what
 * has come back. generation_ ties a job to its listing. New recordings are merely counted until a
 * method that calls FlushPendingRefresh lists the folder again, which can renumber the entries.
 */
#include "recordings/browser/tdiskthumbmanager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "recordings/browser/cellcaption.h"

namespace vdl::rec {

namespace fs = std::filesystem;

tdiskthumbmanager::tdiskthumbmanager(BrowserIcons icons, std::function<void()> notify)
    : icons_(std::move(icons)), notify_(std::move(notify)) {}

// worker_ is the last member declared, so it is destroyed first, while the icons and the callback
// it was built from still exist.
tdiskthumbmanager::~tdiskthumbmanager() = default;

void tdiskthumbmanager::Repaint() {
    if (OnRepaint) OnRepaint();
}

void tdiskthumbmanager::CellChanged(int n) {
    if (OnCellChanged) OnCellChanged(n);
}

void tdiskthumbmanager::MoveCursor(int n) {
    const int old = cursor_;
    cursor_ = n;
    if (old != n) {
        CellChanged(old);
        CellChanged(n);
    }
}

// The count is zeroed before Refresh because Refresh, OpenFolder and LayoutGrid call this method
// again; with the count still set they would recurse without end.
void tdiskthumbmanager::FlushPendingRefresh() {
    if (pending_ <= 0) return;
    pending_ = 0;
    Refresh();
}

void tdiskthumbmanager::AllocEntries(int n) {
    entries_.assign(static_cast<std::size_t>(std::max(0, n)), Entry{});
}

void tdiskthumbmanager::FreeThumbnails() {
    // Thumbnails still queued or being built belong to the old listing.
    ++generation_;
    // This drops queued jobs. One already being built may still finish, but it carries the old
    // generation and CollectThumbnails discards it.
    if (worker_) worker_->CancelQueued();
    for (auto& e : entries_) {
        e.thumbnail = QImage();
        e.requested = false;
    }
}

void tdiskthumbmanager::OpenFolder(const std::string& path) {
    FlushPendingRefresh();
    if (path.empty()) {
        StopLoading();
        FreeThumbnails();
        collection_.Clear();
        entries_.clear();
        current_folder_.clear();
        current_index_ = 0;
        current_file_.clear();
        cursor_ = 0;
        LayoutGrid();
        Repaint();
        return;
    }
    std::error_code ec;
    // The canonical form gives one spelling per folder, so the comparison with current_folder_
    // below also holds for a path written with ".." or through a link.
    const fs::path canonical = fs::canonical(path, ec);
    // Checked before anything is cleared, so the throw leaves the listed entries in place.
    if (ec || !fs::is_directory(canonical, ec))
        throw platform::VdlError(path + ": hakemistoa ei löytynyt");
    std::string folder = canonical.string();
    if (folder.back() != '/') folder += '/';
    // Opening the folder already open does nothing. Refresh and SetKinds therefore empty
    // current_folder_ first to force a new listing.
    if (folder == current_folder_) return;

    FreeThumbnails();
    collection_.Clear();
    entries_.clear();
    current_index_ = 0;
    current_file_.clear();
    cursor_ = 0;
    current_folder_ = folder;
    collection_.Scan(folder, kinds_);
    // Must follow Scan: At indexes entries_ without a check, and Valid tests against the
    // collection's count, so the two sizes have to agree.
    AllocEntries(collection_.Count());
    if (Count() > 0) {
        current_index_ = 1;
        cursor_ = 1;
        At(1).selected = true;
        current_file_ = collection_.Item(1);
    }
    // Raised for an empty folder too, with index 0 and no current file, so the listener can drop
    // what it showed before.
    if (OnSelect) OnSelect();
    LayoutGrid();
    // LayoutGrid repaints when the number of columns or rows changes; a new listing of the same
    // shape needs this call.
    Repaint();
    if (thumbnails_on_) PreloadThumbnails();
}

void tdiskthumbmanager::Refresh() {
    FlushPendingRefresh();
    if (!active_) return;
    try {
        StopLoading();
        if (!current_folder_.empty()) {
            // A copy is needed: OpenFolder takes its path by reference, and the member is emptied
            // before the call.
            const std::string folder = current_folder_;
            current_folder_.clear();
            OpenFolder(folder);
        } else {
            Repaint();
        }
    } catch (const std::exception&) {
        // A folder that went away leaves the browser empty until the next listing.
    }
}

void tdiskthumbmanager::SetKinds(int kinds) {
    FlushPendingRefresh();
    if (kinds == kinds_) return;
    kinds_ = kinds;
    if (active_ || current_folder_.empty()) {
        Refresh();
        return;
    }
    // Before the window is shown Refresh does nothing, but a listing of the old kinds must
    // not stand until the first refresh.
    const std::string folder = current_folder_;
    current_folder_.clear();
    try {
        OpenFolder(folder);
    } catch (const std::exception&) {
    }
}

void tdiskthumbmanager::SetThumbnailsOn(bool on) {
    if (on == thumbnails_on_) return;
    thumbnails_on_ = on;
    if (on) PreloadThumbnails();
    Repaint();
}

// Queues no job itself. It raises the busy events, and the requests come from CellPicture as cells
// are painted.
void tdiskthumbmanager::PreloadThumbnails() {
    FlushPendingRefresh();
    if (!active_ || preloading_) return;
    // The busy display's end may ask for thumbnails again: once is enough.
    preloading_ = true;
    if (OnLoadBegin) OnLoadBegin();
    if (OnLoadEnd) OnLoadEnd();
    preloading_ = false;
}

void tdiskthumbmanager::StopLoading() {
    FlushPendingRefresh();
    if (worker_) worker_->CancelQueued();
    // Entries still without a picture may be requested again at their next painting. The
    // generation stays the same, so a job that was already being built can still deliver its
    // thumbnail.
    for (auto& e : entries_)
        if (e.thumbnail.isNull()) e.requested = false;
}

void tdiskthumbmanager::SetGridWidth(int pixels) {
    grid_width_ = pixels;
    LayoutGrid();
}

void tdiskthumbmanager::LayoutGrid() {
    FlushPendingRefresh();
    const int columns = std::max(1, grid_width_ / kCellSize);
    // Rounds up so that a part-filled last row counts: a width of 400 gives 5 columns of 80, and
    // 12 entries then take (12 + 4) / 5 = 3 rows.
    const int rows = (Count() + columns - 1) / columns;
    if (columns != columns_ || rows != rows_) {
        columns_ = columns;
        rows_ = rows;
        Repaint();
    }
}

void tdiskthumbmanager::SelectIndex(int n) {
    FlushPendingRefresh();
    // Numbers outside the listing are ignored, which is what stops SelectNext at the last entry
    // and SelectPrevious at the first.
    if (n == current_index_ || !Valid(n)) return;
    // shift_ holds the modifiers of the last grid event, not the keys held now. With Ctrl or Shift
    // among them the previous entry keeps its mark.
    if (!(shift_ & (kCtrlKey | kShiftKey)) && Valid(current_index_)) {
        At(current_index_).selected = false;
        CellChanged(current_index_);
    }
    current_index_ = n;
    current_file_ = collection_.Item(n);
    if (OnSelect) OnSelect();
    MoveCursor(n);
}

void tdiskthumbmanager::SelectNext() {
    FlushPendingRefresh();
    SelectIndex(current_index_ + 1);
}

void tdiskthumbmanager::SelectPrevious() {
    FlushPendingRefresh();
    SelectIndex(current_index_ - 1);
}

void tdiskthumbmanager::SelectAll() {
    FlushPendingRefresh();
    for (auto& e : entries_) e.selected = true;
    Repaint();
}

bool tdiskthumbmanager::Selected(int n) const {
    return Valid(n) && At(n).selected;
}

// Bit k of kinds stands for kind k, so a value of 4 picks the entries of kind 2. The files come in
// listing order.
std::vector<std::string> tdiskthumbmanager::GetSelectedFiles(int kinds) const {
    std::vector<std::string> files;
    for (int n = 1; n <= Count(); ++n)
        if (At(n).selected && (kinds & (1 << collection_.KindOf(n)))) files.push_back(collection_.Item(n));
    return files;
}

// GridClick gets no modifiers of its own, so they are kept here for the click that follows.
void tdiskthumbmanager::GridMouseDown(int shift) {
    shift_ = shift;
}

void tdiskthumbmanager::GridKeyDown(int key, int shift) {
    shift_ = shift;
    last_key_ = key;
}

void tdiskthumbmanager::GridClick(int n) {
    FlushPendingRefresh();
    if (!active_ || Count() == 0) return;
    if (!Valid(n)) {
        // A click past the last entry: back to the current entry, unselected.
        if (Valid(current_index_)) {
            At(current_index_).selected = false;
            CellChanged(current_index_);
        }
        MoveCursor(current_index_);
        return;
    }
    cursor_ = n;
    // A Ctrl click changes one mark and leaves the current entry alone, so that entry remains the
    // fixed end of a later Shift range.
    if (shift_ & kCtrlKey) {
        At(n).selected = !At(n).selected;
        CellChanged(n);
    } else if (shift_ & kShiftKey) {
        if (current_index_ == 0) current_index_ = n;
        // The range runs between the current entry and the clicked one, and marks outside it are
        // cleared. With entry 5 current, a Shift click on 2 marks 2 to 5, and one on 8 after that
        // marks 5 to 8.
        const int lo = std::min(current_index_, n), hi = std::max(current_index_, n);
        for (int i = 1; i <= Count(); ++i) At(i).selected = i >= lo && i <= hi;
        Repaint();
    } else {
        for (int i = 1; i <= Count(); ++i)
            if (i != n && At(i).selected) {
                At(i).selected = false;
                CellChanged(i);
            }
        // The loop above spares entry n so that its old mark can be toggled: a plain click on a
        // selected entry unselects it, though it still becomes the current one.
        At(n).selected = !At(n).selected;
        current_index_ = n;
        current_file_ = collection_.Item(n);
        if (OnSelect) OnSelect();
        CellChanged(n);
    }
}

void tdiskthumbmanager::GridDblClick(int n) {
    FlushPendingRefresh();
    if (!active_ || !Valid(n)) return;
    current_index_ = n;
    // Set outright, because the clicks leading up to a double click may have toggled the mark off.
    At(n).selected = true;
    const int kind = collection_.KindOf(n);
    const std::string path = collection_.Item(n);
    if (kind == kKindFolder) {
        // If the folder is gone, the VdlError passes on to the caller and OnFolderChanged is not
        // raised.
        OpenFolder(path);
        if (OnFolderChanged) OnFolderChanged();
    } else if (kind == kKindMjpg || kind == kKindFmpg || kind == kKindJpeg) {
        current_file_ = path;
        if (OnSelect) OnSelect();
        if (OnOpen) OnOpen();
    }
}

void tdiskthumbmanager::GridKeyPress(char ch) {
    if (!active_) return;
    if (ch == 1) SelectAll();  // Ctrl+A
}

void tdiskthumbmanager::GridKeyUp(int key, int shift) {
    shift_ = shift;
    if (!active_) return;
    // A release pairs with its own press only: one released without it (the Enter that
    // closed a dialog over the grid) does nothing.
    const bool pressed_here = key == last_key_;
    // Cleared before the handlers run, so a second release, even one arriving while OnDeleteKey is
    // still at work, finds no press to pair with.
    last_key_ = 0;
    if (!pressed_here) return;
    if (key == kKeyEnter)
        GridDblClick(cursor_);
    else if (key == kKeyDelete && OnDeleteKey)
        OnDeleteKey(key);
}

bool tdiskthumbmanager::GridMouseUp(bool right_button, int shift, int n) {
    shift_ = shift;
    if (!active_ || !right_button || n <= 0) return false;
    // The cursor moves to the cell, and the grid reports that as a click.
    GridClick(n);
    if (OnRightClick) OnRightClick();
    return true;
}

QImage tdiskthumbmanager::CellPicture(int n) {
    const int kind = collection_.KindOf(n);
    const std::string name = collection_.DisplayName(n);
    switch (kind) {
        case kKindMjpg:
        case kKindFmpg:
        case kKindJpeg: {
            Entry& e = At(n);
            if (!e.thumbnail.isNull()) return e.thumbnail;
            // requested keeps repeated painting from queueing the same job again. It stays set
            // when the worker returns no picture, so that entry keeps its icon until StopLoading
            // or a new listing resets it.
            if (thumbnails_on_ && !e.requested) {
                // The worker is created at the first request; until then the methods that use it
                // test for null.
                if (!worker_) worker_ = std::make_unique<ThumbnailWorker>(icons_, notify_);
                e.requested = true;
                worker_->Request(
                    ThumbnailJob{generation_, n, kind, collection_.Item(n), CurrentFlip && CurrentFlip()});
            }
            return icons_[kind == kKindJpeg ? kIconPicture : kIconRecording];
        }
        case kKindFolder:
            return icons_[name == ".." ? kIconParent : kIconFolder];
        default:
            return icons_[kIconOther];
    }
}

std::string tdiskthumbmanager::CellCaptionOf(int n) const {
    return CellCaption(collection_.DisplayName(n));
}

bool tdiskthumbmanager::HasThumbnail(int n) const {
    return Valid(n) && !At(n).thumbnail.isNull();
}

int tdiskthumbmanager::CollectThumbnails() {
    if (!worker_) return 0;
    int stored = 0;
    for (auto& done : worker_->TakeDone()) {
        // Entry numbers are reused by the next listing. If a job for entry 5 was stamped with
        // generation 3 and another folder has since raised it to 4, its picture would otherwise
        // land on the new folder's entry 5.
        if (done.generation != generation_ || !Valid(done.index) || done.thumbnail.isNull()) continue;
        At(done.index).thumbnail = std::move(done.thumbnail);
        CellChanged(done.index);
        ++stored;
    }
    return stored;
}

void tdiskthumbmanager::WaitThumbnails() {
    if (worker_) worker_->WaitIdle();
}

int tdiskthumbmanager::ReadLimit() const {
    return worker_ ? worker_->ReadLimit() : 0;
}

}  // namespace vdl::rec
