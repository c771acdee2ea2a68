#pragma once
// The mailing-list form's mail: the sender's address check and the message text.
//
// The typed address becomes the From and Reply-To lines of the mail, so anything that could
// end a header line or open another address is refused: CR, LF, every other control
// character, "<" and ">".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::engine {

enum class MailingListKind { kJoin = 1, kLeave = 2, kComment = 3 };

inline constexpr std::string_view kEnterAddressText = "Anna sähköpostiosoitteesi";
inline constexpr std::string_view kInvalidAddressText = "Anna oikea sähköpostiosoite";

// The message to show for a typed address, or nothing when it may be used.
std::optional<std::string> MailAddressProblem(std::string_view address);

std::string_view MailingListSubject(MailingListKind kind);

// The whole mail text: Subject, From, Reply-To, To, then the comment's lines each followed by
// CR LF and one more CR LF.
std::string MailingListMessage(MailingListKind kind, std::string_view sender,
                               std::string_view list_address,
                               const std::vector<std::string>& comment_lines);

}  // namespace vdl::engine
