#pragma once
// What the player, the search and the main window's commands ask of the recordings browser:
// its current entry and selection. Entries are numbered from 1 in listing order.
#include <string>
#include <vector>

namespace vdl::rec {

// Kinds of browser entries as bits of a kinds mask: motion-JPEG recordings (".mjpg"), pictures
// (".jpg"), sub-folders, anything else, encoded-video recordings (".fmpg").
inline constexpr int kKindMaskMjpg = 1;
inline constexpr int kKindMaskJpeg = 2;
inline constexpr int kKindMaskFolder = 4;
inline constexpr int kKindMaskOther = 8;
inline constexpr int kKindMaskFmpg = 16;

class RecordingBrowser {
  public:
    virtual ~RecordingBrowser() = default;
    // The current entry: 0 and "" when there is none.
    virtual int CurrentIndex() const = 0;
    virtual std::string CurrentFile() const = 0;
    virtual std::string CurrentFolder() const = 0;
    virtual int Count() const = 0;
    // Makes entry n current when it differs from the current one and lies in 1..Count().
    virtual void SelectIndex(int n) = 0;
    virtual void SelectNext() = 0;
    virtual void SelectPrevious() = 0;
    // The full paths of the selected entries whose kind's bit is in `kinds`, in listing order.
    virtual std::vector<std::string> GetSelectedFiles(int kinds) const = 0;
    // The full paths of every entry of the current listing (folders included), in listing
    // order: what the time-line search scans.
    virtual std::vector<std::string> ListedFiles() const = 0;
};

}  // namespace vdl::rec
