// Arbitrary bytes laid over each settings record, as a damaged or hostile registry value would
// be: every text field is read and written back. A length byte larger than its field must
// never read or write outside the field, and a text read and written back keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "engine/settings/tconfigrec.h"
#include "engine/settings/tdiskmanrec.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/textrarec.h"
#include "engine/settings/tregconfig.h"
#include "testing/fuzzcheck.h"

namespace {

using vdl::testing::Check;

using vdl::engine::tconfigrec;
using vdl::engine::tdiskmanrec;
using vdl::engine::textra1rec;
using vdl::engine::textrarec;

template <typename Rec>
struct TextField {
    std::size_t off;
    std::size_t cap;
    std::string (Rec::*get)() const;
    void (Rec::*set)(std::string_view);
};

template <typename Rec, std::size_t K>
void Exercise(Rec base, std::span<const std::uint8_t> data, const TextField<Rec> (&fields)[K]) {
    if (!data.empty()) base.Overlay(data);
    for (const auto& f : fields) {
        Rec r = base;
        const std::string text = (r.*f.get)();
        (r.*f.set)(text);
        // Only the field itself may change, and only its length byte when it was too large.
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            if (i == f.off) continue;
            Check(r.bytes[i] == base.bytes[i]);
        }
        Check(r.bytes[f.off] <= f.cap);
        Check((r.*f.get)() == text);
        // A longer text than the field holds is cut, never spilled.
        (r.*f.set)(text + text + std::string(f.cap + 1, 'x'));
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            if (i >= f.off && i <= f.off + f.cap) continue;
            Check(r.bytes[i] == base.bytes[i]);
        }
        Check(r.bytes[f.off] == f.cap);
    }
}

const TextField<tconfigrec> kConfigFields[] = {
    {9, 255, &tconfigrec::ProxyServer, &tconfigrec::SetProxyServer},
};
const TextField<textrarec> kExtraFields[] = {
    {0, 255, &textrarec::CameraBaseFolder, &textrarec::SetCameraBaseFolder},
};
const TextField<textra1rec> kExtra1Fields[] = {
    {0, 255, &textra1rec::ProxyUser, &textra1rec::SetProxyUser},
    {256, 255, &textra1rec::ProxyPassword, &textra1rec::SetProxyPassword},
    {536, 127, &textra1rec::SmtpServer, &textra1rec::SetSmtpServer},
    {664, 127, &textra1rec::SmtpUser, &textra1rec::SetSmtpUser},
    {792, 127, &textra1rec::MailFrom, &textra1rec::SetMailFrom},
    {920, 127, &textra1rec::SmtpPassword, &textra1rec::SetSmtpPassword},
    {1048, 255, &textra1rec::AdminPassword, &textra1rec::SetAdminPassword},
    {1304, 255, &textra1rec::OperatorPassword, &textra1rec::SetOperatorPassword},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Exercise(tconfigrec::Defaults(), bytes, kConfigFields);
    Exercise(textrarec{}, bytes, kExtraFields);
    Exercise(textra1rec::Defaults(), bytes, kExtra1Fields);
    // DISKMAN has no text field of its own; its sizes written back as read keep every byte.
    tdiskmanrec diskman = tdiskmanrec::Defaults();
    if (size > 0) diskman.Overlay(bytes);
    tdiskmanrec again = diskman;
    again.SetThumbWidth(diskman.ThumbWidth());
    again.SetThumbHeight(diskman.ThumbHeight());
    Check(again == diskman);

    // Passwords are scrambled from whatever text the record held.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    using vdl::engine::tregconfig;
    Check(tregconfig::UnscrambleBytes(tregconfig::ScrambleBytes(raw)) == raw);
    return 0;
}
