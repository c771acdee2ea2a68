// The HTTP form's parser over any text: it must never read outside its input, and whatever it
// stores must be a well-formed record (text lengths within their fields, the code 0 or a
// known one).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/parseremoterequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vdl::remote::tremoterequestrec rec;
    vdl::remote::ParsedExtras extras;
    const bool ok = vdl::remote::ParseRemoteRequest(text, rec, &extras);
    if (!ok && rec.command() != 0) std::abort();
    const auto code = rec.command();
    if (code != 0 && !vdl::remote::IsRemoteCommand(code)) std::abort();
    if (rec.bytes[8] > 16 || rec.bytes[25] > 16 || rec.bytes[42] > 16 || rec.bytes[92] > 32)
        std::abort();
    if (extras.authpass_as_sent.size() > 16) std::abort();
    if (vdl::remote::AsciiLower(extras.authpass_as_sent) != rec.authpass() &&
        !extras.authpass_as_sent.empty())
        std::abort();
    return 0;
}
