/*
 * Turns a MailContent into the finished CRLF text of a mail. BuildMailText writes the common
 * headers, then one of three endings: the picture in a multipart message, an ASCII body on one
 * line, or any other body in Base64. Addresses, subject and file name pass HeaderSafe on their way
 * into a header, the subject through EncodeHeaderText; the boundary goes in unchanged. The
 * functions keep no state between calls.
 */
#include "alarms/actions/mailmessage.h"

#include <time.h>

#include <cstdio>

#include "engine/helpers/pathtext.h"

namespace vdl::alarms {
namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Length of the UTF-8 character starting with byte c.
std::size_t Utf8Length(unsigned char c) {
    // The lead byte alone decides; a stray continuation byte counts as 1, so a caller stepping
    // through malformed text still advances.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::vector<std::string> SplitRecipients(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // With <= an empty text or a trailing comma gives one more, empty part, which is skipped.
    // After the last part start is size + 1, which ends the loop.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view part = text.substr(start, comma - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        if (!part.empty()) out.push_back(HeaderSafe(part));
        start = comma + 1;
    }
    return out;
}

std::string HeaderSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Where char is signed, UTF-8 bytes from 0x80 up would compare as negative and be blanked
        // without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

std::string EncodeHeaderText(std::string_view utf8) {
    const std::string safe = HeaderSafe(utf8);
    if (IsAscii(safe)) return safe;
    // 75 characters per encoded word: "=?UTF-8?B?" + 60 Base64 characters + "?=" leaves room
    // for 45 bytes of text, cut at character boundaries.
    std::string out;
    std::size_t i = 0;
    while (i < safe.size()) {
        std::size_t end = i;
        while (end < safe.size()) {
            const std::size_t len = Utf8Length(static_cast<unsigned char>(safe[end]));
            // Thirty two-byte characters (60 bytes) split into 44 and 16: a 23rd character would
            // make 46. If the text ends inside a character, end may pass its size; substr then
            // takes what is left.
            if (end + len - i > 45) break;
            end += len;
        }
        if (end == i) end = i + 1;
        // Decoders drop the white space between adjacent encoded words, so the fold adds no space
        // to the subject.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + vdl::engine::Base64Bytes(safe.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string Base64Lines(std::string_view bytes) {
    const std::string all = vdl::engine::Base64Bytes(bytes);
    std::string out;
    // Two bytes of CRLF per full line and two for a last short one: 136 characters need 136 + 2 +
    // 2 = 140.
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    for (std::size_t i = 0; i < all.size(); i += 76) {
        out.append(all, i, 76);
        out += "\r\n";
    }
    return out;
}

std::string MailDate(std::chrono::system_clock::time_point t) {
    const time_t secs = std::chrono::system_clock::to_time_t(t);
    struct tm tm {};
    localtime_r(&secs, &tm);
    // Mail dates need the English names whatever the locale, so strftime's %a and %b would not do.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset_min = tm.tm_gmtoff / 60;
    // The sign is printed separately, since dividing -30 minutes by 60 gives 0 and would lose it.
    // An offset of -210 minutes prints as -0330.
    const long abs_min = offset_min < 0 ? -offset_min : offset_min;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[tm.tm_wday % 7], tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, offset_min < 0 ? '-' : '+', abs_min / 60,
                  abs_min % 60);
    return buf;
}

std::string BuildMailText(const MailContent& mail) {
    std::string out;
    out += "Date: " + MailDate(mail.date) + "\r\n";
    out += "From: " + HeaderSafe(mail.from) + "\r\n";
    out += "Reply-To: " + HeaderSafe(mail.from) + "\r\n";
    out += "To: " + HeaderSafe(mail.to) + "\r\n";
    out += "Subject: " + EncodeHeaderText(mail.subject) + "\r\n";
    out += "X-Priority: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    if (!mail.attachment) {
        if (IsAscii(mail.body)) {
            out += "Content-Type: text/plain; charset=us-ascii\r\n";
            out += "Content-Transfer-Encoding: 7bit\r\n\r\n";
            // Line breaks in an ASCII body become spaces here; the Base64 branch keeps them.
            out += HeaderSafe(mail.body) + "\r\n";
        } else {
            out += "Content-Type: text/plain; charset=UTF-8\r\n";
            out += "Content-Transfer-Encoding: base64\r\n\r\n";
            out += Base64Lines(mail.body);
        }
        return out;
    }
    const std::string name = HeaderSafe(mail.attachment->file_name);
    out += "Content-Type: multipart/mixed; boundary=\"" + mail.boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n\r\n";
    out += "--" + mail.boundary + "\r\n";
    out += "Content-Type: image/jpeg; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    const auto& b = mail.attachment->bytes;
    out += Base64Lines(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    // The closing delimiter must start a line, which the CRLF ending the Base64 text or the part's
    // headers ensures.
    out += "--" + mail.boundary + "--\r\n";
    return out;
}

}  // namespace vdl::alarms
