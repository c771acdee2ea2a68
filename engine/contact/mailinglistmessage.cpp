/*
 * Turns the mailing-list form's input into mail text: MailAddressProblem judges the typed address,
 * then MailingListMessage builds headers and body. The latter copies the sender as given, so the
 * check has to come first.
 */
#include "engine/contact/mailinglistmessage.h"

namespace vdl::engine {

std::optional<std::string> MailAddressProblem(std::string_view address) {
    if (address.empty()) return std::string(kEnterAddressText);
    // Bytes are read as unsigned so that UTF-8 letters pass: C3 A4 would be negative as signed
    // char and refused as below 0x20.
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return std::string(kInvalidAddressText);
    }
    if (address.find('@') == std::string_view::npos) return std::string(kInvalidAddressText);
    return std::nullopt;
}

std::string_view MailingListSubject(MailingListKind kind) {
    switch (kind) {
        case MailingListKind::kJoin:
            return "VDLPROMSG Subscribe";
        case MailingListKind::kLeave:
            return "VDLPROMSG UnSubscribe";
        case MailingListKind::kComment:
            // Leaves the switch for the return below, which also serves a value outside the enum.
            break;
    }
    return "VDLPROMSG Comment";
}

std::string MailingListMessage(MailingListKind kind, std::string_view sender,
                               std::string_view list_address,
                               const std::vector<std::string>& comment_lines) {
    std::string m;
    m += "Subject: " + std::string(MailingListSubject(kind)) + "\r\n";
    m += "From: " + std::string(sender) + "\r\n";
    m += "Reply-To: " + std::string(sender) + "\r\n";
    m += "To: " + std::string(list_address) + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "\r\n";
    for (const auto& line : comment_lines) {
        // A line of the comment never carries a line end of its own into the body.
        std::string clean;
        for (char c : line)
            if (c != '\r' && c != '\n') clean += c;
        // An empty comment line still yields its CR LF, and "a\r\nb" goes out as "ab".
        m += clean + "\r\n";
    }
    m += "\r\n";
    return m;
}

}  // namespace vdl::engine
