/*
 * Reads a date-time out of a picture's file name, makes a single folder and deletes files by mask.
 * Trouble shows in the return value: 0 for a time that cannot be read, false for a folder that
 * cannot be made, a lower count for files left undeleted. The calendar helpers serve
 * TimeFromFileName, which checks the parts before encoding them.
 */
#include "engine/manager/managerfiles.h"

#include <cctype>
#include <system_error>

#include "platform/datetime.h"
#include "platform/files.h"

namespace vdl::engine {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStampLength = 14;

bool IsDigit(char c) {
    // The cast matters: isdigit is undefined for a negative char, which a byte of a UTF-8 letter
    // can be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

double TimeFromFileName(std::string_view file_name) {
    const auto slash = file_name.find_last_of('/');
    std::string_view name =
        slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    std::size_t first = 0;
    while (first < name.size() && !IsDigit(name[first])) ++first;
    name.remove_prefix(first);
    if (name.size() < kStampLength) return 0;
    const std::string_view stamp = name.substr(0, kStampLength);
    for (char c : stamp)
        if (!IsDigit(c)) return 0;

    vdl::platform::LocalDateTime t;
    t.year = Number(stamp.substr(0, 4));
    t.month = Number(stamp.substr(4, 2));
    t.day = Number(stamp.substr(6, 2));
    t.hour = Number(stamp.substr(8, 2));
    t.minute = Number(stamp.substr(10, 2));
    t.second = Number(stamp.substr(12, 2));
    if (t.year < 1 || t.month < 1 || t.month > 12) return 0;
    // The month has to be checked first, because DaysInMonth uses it as a table index. 20240230
    // stops here: 2024 is a leap year, so February has 29 days.
    if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return 0;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return 0;
    return vdl::platform::EncodeDateTime(t);
}

bool EnsureFolder(const fs::path& folder, const vdl::platform::ErrorSink& show_error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directory(folder, ec);
    // This second test decides, so a folder someone else made in the meantime counts as success.
    if (fs::is_directory(folder, ec)) return true;
    if (show_error) show_error(std::string(kFolderCreateError) + folder.string());
    return false;
}

int DeleteFilesByMask(const fs::path& folder, std::string_view mask) {
    int deleted = 0;
    for (const std::string& name : vdl::platform::ListFiles(folder, mask)) {
        if (vdl::platform::SafeDelete(folder / name) == vdl::platform::DeleteResult::Deleted)
            ++deleted;
    }
    return deleted;
}

}  // namespace vdl::engine
