/*
 * Decides from text alone whether a reply names a newer version than the stamp.
 * CompareVersionReply cuts the reply to the stamp's length, then compares the two through
 * DdmmyyyyOrdinal if both are real dates, and as text otherwise.
 */
#include "engine/version/versionrule.h"

#include <algorithm>

namespace vdl::engine {

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gets at most four checked digits from DdmmyyyyOrdinal, so n cannot overflow.
int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::string_view StampDigits(std::string_view stamp) {
    // An empty stamp would make substr throw. The empty result ends as kFailed in
    // CompareVersionReply.
    if (stamp.size() < 2) return {};
    return stamp.substr(1, 20);
}

long DdmmyyyyOrdinal(std::string_view digits) {
    if (digits.size() != 8 || !AllDigits(digits)) return -1;
    const int day = Number(digits.substr(0, 2));
    const int month = Number(digits.substr(2, 2));
    const int year = Number(digits.substr(4, 4));
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return -1;
    const int last = kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
    if (day > last) return -1;
    // 20122007 becomes 20071220 and 01012008 becomes 20080101, so number order is date order.
    return static_cast<long>(year) * 10000 + month * 100 + day;
}

VersionResult CompareVersionReply(std::string_view reply, std::string_view stamp_digits) {
    if (reply.size() > kMaxVersionReplyBytes || !AllDigits(stamp_digits))
        return VersionResult::kFailed;
    if (reply.size() < stamp_digits.size()) return VersionResult::kNotNewer;
    // Text after the head plays no part in the comparison.
    const std::string_view head = reply.substr(0, stamp_digits.size());
    if (!AllDigits(head)) return VersionResult::kFailed;
    const long mine = DdmmyyyyOrdinal(stamp_digits);
    const long theirs = DdmmyyyyOrdinal(head);
    // A head of 31022008 is no real date, so the text order decides, and it counts as newer than
    // 20122007.
    if (mine >= 0 && theirs >= 0)
        return theirs > mine ? VersionResult::kNewer : VersionResult::kNotNewer;
    // Equal lengths of digits: the text order is the number order.
    return head > stamp_digits ? VersionResult::kNewer : VersionResult::kNotNewer;
}

}  // namespace vdl::engine
