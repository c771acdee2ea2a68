#pragma once
// The text of one alarm mail: header lines (From, Reply-To, To, Subject, Date, "X-Priority: 1")
// and either a plain body or a MIME message whose one part is the alarm picture. Lines end in
// CRLF; the subject is encoded (RFC 2047) when it is not plain ASCII.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::alarms {

struct MailAttachment {
    std::string file_name;
    std::vector<std::uint8_t> bytes;
};

struct MailContent {
    std::string from;
    std::string to;  // the recipients as written, addresses separated by commas
    std::string subject;
    std::string body;  // used when there is no attachment
    std::optional<MailAttachment> attachment;
    std::chrono::system_clock::time_point date;
    std::string boundary;  // MIME boundary; must not occur in the content
};

std::string BuildMailText(const MailContent& mail);

// The addresses of a recipients text: split at commas, spaces around them dropped, empty
// entries skipped.
std::vector<std::string> SplitRecipients(std::string_view text);

// A header value that cannot break out of its line: CR, LF and other control characters
// become spaces.
std::string HeaderSafe(std::string_view text);

// Plain ASCII as it is; otherwise UTF-8 "B" encoded words of at most 75 characters, folded.
std::string EncodeHeaderText(std::string_view utf8);

// Base64 of bytes in lines of 76 characters, each ending in CRLF.
std::string Base64Lines(std::string_view bytes);

// RFC 5322 date in local time: "Thu, 05 Mar 2026 09:07:03 +0200".
std::string MailDate(std::chrono::system_clock::time_point t);

}  // namespace vdl::alarms
