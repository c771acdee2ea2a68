#pragma once
// The sorted listing of one folder, one kind letter per entry: M motion-JPEG recording
// (".mjpg"), J picture (".jpg"), F sub-folder, H encoded-video recording (".fmpg"), X anything
// else. Entries are numbered from 1. Extensions match without regard to case. Hour files are
// named by their start hour, so path order is time order.
#include <string>
#include <string_view>
#include <vector>

namespace vdl::rec {

// Entry kinds; the kind number is also the bit of that kind in a kinds mask
// (recordingbrowser.h).
enum EntryKind : int { kKindMjpg = 0, kKindJpeg = 1, kKindFolder = 2, kKindOther = 3, kKindFmpg = 4 };

class timagecollection {
  public:
    // Both lists emptied, folder and mask cleared.
    void Clear();
    // Lists folder by the kinds mask (the caller clears first). Throws VdlError
    // "<folder> ei ole olemassa" when the folder does not exist.
    void Scan(const std::string& folder, int kinds);
    // Appends the plain files of the folder matching the mask ("*.mjpg"), sorted.
    void AddMatching(std::string_view mask);
    // Appends every sub-folder and ".." with the letter F, day folders oldest first.
    void AddFolders(const std::string& folder);
    // Sorts all paths and gives every entry its letter again (folders keep F).
    void Resort();
    // Oldest day folder first (DDMMMYY names); other names keep their places among themselves.
    void SortDayFolders();

    int Count() const { return static_cast<int>(paths_.size()); }
    // Full path of entry n; "" outside 1..Count().
    std::string Item(int n) const;
    // The file name of entry n, or a folder's last component; "*error*" when there is none.
    std::string DisplayName(int n) const;
    // The kind number of entry n; kKindOther outside 1..Count().
    int KindOf(int n) const;
    const std::vector<std::string>& Paths() const { return paths_; }

    static char KindLetter(std::string_view name);
    static bool HasKind(int kind, std::string_view name);
    // "15MAR26" → its date as days since 1899-12-30; 0 when the name is no day folder. A year
    // above 94 is 19YY, else 20YY.
    static double DayFolderDate(std::string_view name);
    static bool DayFolderLater(std::string_view a, std::string_view b);

    const std::string& Folder() const { return folder_; }
    int Kinds() const { return kinds_; }
    bool NewestFirst() const { return newest_first_; }
    void SetNewestFirst(bool on) { newest_first_ = on; }

  private:
    void Sort(std::vector<std::string>& paths) const;

    std::string folder_;  // always ends with "/"
    int kinds_ = 0;
    std::vector<std::string> paths_;
    std::vector<char> letters_;
    bool newest_first_ = false;
};

}  // namespace vdl::rec
