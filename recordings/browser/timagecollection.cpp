/*
 * Lists one folder into two parallel vectors, paths_ and letters_, where letters_[i] is the kind
 * of paths_[i]; code that moves an entry in one must move it in the other. Scan drives the rest:
 * it sets folder_, adds the sub-folders, then the files mask by mask, and Resort merges the
 * recordings in by path. Day-folder names are turned into dates, so that they can be put in order
 * by day and not by their letters.
 */
#include "recordings/browser/timagecollection.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view ext) {
    if (name.size() < ext.size()) return false;
    const auto tail = name.substr(name.size() - ext.size());
    return std::equal(tail.begin(), tail.end(), ext.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

// Trailing slashes go first, so "/rec/15MAR26/" gives "15MAR26". A lone "/" keeps its slash and
// gives an empty name, which DisplayName shows as "*error*".
std::string_view LastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int KindOfLetter(char letter) {
    switch (letter) {
        case 'M': return kKindMjpg;
        case 'J': return kKindJpeg;
        case 'F': return kKindFolder;
        case 'H': return kKindFmpg;
        default: return kKindOther;
    }
}

}  // namespace

void timagecollection::Clear() {
    paths_.clear();
    letters_.clear();
    folder_.clear();
    kinds_ = 0;
}

void timagecollection::Scan(const std::string& folder, int kinds) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw platform::VdlError(folder + " ei ole olemassa");
    kinds_ = kinds;
    folder_ = folder;
    // Paths are built as folder_ + name, so the slash has to be there before anything is listed.
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
    if (kinds & 4) AddFolders(folder_);
    // The "*" mask already takes in pictures and recordings; the return keeps them from being
    // listed a second time.
    if (kinds & 8) {
        AddMatching("*");
        return;
    }
    if (kinds & 2) AddMatching("*.jpg");
    // AddMatching sorts just its own batch and appends it; Resort then mixes the recordings with
    // what is already listed.
    if (kinds & 1) {
        AddMatching("*.mjpg");
        Resort();
    }
    if (kinds & 16) {
        AddMatching("*.fmpg");
        Resort();
    }
}

void timagecollection::Sort(std::vector<std::string>& paths) const {
    // Newest first is plain descending byte order, so case counts there, while the usual order
    // ignores case.
    if (newest_first_)
        std::sort(paths.begin(), paths.end(), std::greater<>());
    else
        std::sort(paths.begin(), paths.end(),
                  [](const std::string& a, const std::string& b) { return platform::LessNoCase(a, b); });
}

void timagecollection::AddMatching(std::string_view mask) {
    std::vector<std::string> found;
    for (const auto& name : platform::ListFiles(folder_, mask)) found.push_back(folder_ + name);
    Sort(found);
    for (auto& path : found) {
        letters_.push_back(KindLetter(path));
        paths_.push_back(std::move(path));
    }
}

void timagecollection::AddFolders(const std::string& folder) {
    std::vector<std::string> found;
    // The parent entry, as a listing shows it (the root has none).
    if (fs::path(folder).lexically_normal() != fs::path("/")) found.push_back(folder + "..");
    for (const auto& name : platform::ListFolders(folder))
        if (name != "." && name != "..") found.push_back(folder + name);
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return platform::LessNoCase(a, b); });
    for (auto& path : found) {
        paths_.push_back(std::move(path));
        letters_.push_back('F');
    }
    SortDayFolders();
}

void timagecollection::Resort() {
    std::vector<std::pair<std::string, char>> entries;
    // The pairs are saved first, because sorting the paths alone loses which letter belonged to
    // which path.
    for (std::size_t i = 0; i < paths_.size(); ++i) entries.emplace_back(paths_[i], letters_[i]);
    std::vector<std::string> sorted = paths_;
    Sort(sorted);
    // A folder keeps F; every other letter follows from the name.
    std::vector<std::string> folders;
    for (const auto& [path, letter] : entries)
        if (letter == 'F') folders.push_back(path);
    // binary_search needs plain ascending order, whatever order Sort used for the listing.
    std::sort(folders.begin(), folders.end());
    paths_ = std::move(sorted);
    for (std::size_t i = 0; i < paths_.size(); ++i)
        letters_[i] = std::binary_search(folders.begin(), folders.end(), paths_[i]) ? 'F'
                                                                                    : KindLetter(paths_[i]);
}

// Swaps neighbours until nothing moves, because DayFolderLater answers false for names that are no
// day folders and so gives no consistent order for std::sort. An entry without a date is not
// swapped, and day folders do not cross it. "02JAN26" followed by "15DEC25" is swapped, as the
// second is the earlier day.
void timagecollection::SortDayFolders() {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < paths_.size(); ++i) {
            if (DayFolderLater(paths_[i], paths_[i + 1])) {
                std::swap(paths_[i], paths_[i + 1]);
                std::swap(letters_[i], letters_[i + 1]);
                swapped = true;
            }
        }
    }
}

std::string timagecollection::Item(int n) const {
    if (n < 1 || n > Count()) return {};
    return paths_[static_cast<std::size_t>(n - 1)];
}

std::string timagecollection::DisplayName(int n) const {
    const std::string path = Item(n);
    const auto name = LastComponent(path);
    if (name.empty()) return "*error*";
    return std::string(name);
}

int timagecollection::KindOf(int n) const {
    if (n < 1 || n > Count()) return kKindOther;
    return KindOfLetter(letters_[static_cast<std::size_t>(n - 1)]);
}

// The dot keeps the tests apart: the last four characters of "a.mjpg" are "mjpg", which is not
// ".JPG", so the order of the tests does not matter.
char timagecollection::KindLetter(std::string_view name) {
    if (EndsWithNoCase(name, ".JPG")) return 'J';
    if (EndsWithNoCase(name, ".MJPG")) return 'M';
    if (EndsWithNoCase(name, ".FMPG")) return 'H';
    return 'X';
}

// A folder cannot be told by its name, so kKindFolder falls to the default and answers false.
bool timagecollection::HasKind(int kind, std::string_view name) {
    switch (kind) {
        case kKindMjpg: return EndsWithNoCase(name, ".MJPG");
        case kKindJpeg: return EndsWithNoCase(name, ".JPG");
        case kKindFmpg: return EndsWithNoCase(name, ".FMPG");
        case kKindOther: return true;
        default: return false;
    }
}

// For "15MAR26" the day is 15, "MAR" is found at position 6, so the month is 6 / 3 + 1 = 3, and 26
// gives 2026. Year digits 95 give 1995, 94 give 2094. The month may be in either case.
double timagecollection::DayFolderDate(std::string_view name) {
    name = LastComponent(name);
    if (name.size() != 7) return 0;
    auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(name[i])) != 0; };
    if (!digit(0) || !digit(1) || !digit(5) || !digit(6)) return 0;
    std::string month(name.substr(2, 3));
    for (auto& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::string_view kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
    const auto pos = kMonths.find(month);
    // A hit that straddles two months is refused: "ANF" is found at 1, and 1 % 3 is not 0.
    if (pos == std::string_view::npos || pos % 3 != 0) return 0;
    const int day = (name[0] - '0') * 10 + (name[1] - '0');
    const int yy = (name[5] - '0') * 10 + (name[6] - '0');
    platform::LocalDateTime t;
    t.year = yy > 94 ? 1900 + yy : 2000 + yy;
    t.month = static_cast<int>(pos / 3) + 1;
    t.day = day;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // The table allows 29 days in February, so the leap year is tested apart: "29FEB24" passes,
    // "29FEB26" gives 0.
    if (day < 1 || day > kDays[t.month - 1] || (t.month == 2 && day == 29 && !leap)) return 0;
    return platform::EncodeDateTime(t);
}

bool timagecollection::DayFolderLater(std::string_view a, std::string_view b) {
    a = LastComponent(a);
    b = LastComponent(b);
    if (a == ".." || a.size() != 7 || b.size() != 7) return false;
    const double da = DayFolderDate(a);
    const double db = DayFolderDate(b);
    // Zero means no date, so it must not be compared as if it were an early day.
    if (da == 0 || db == 0) return false;
    return da > db;
}

}  // namespace vdl::rec
