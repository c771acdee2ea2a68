/*
 * Reads and writes numbered entries inside a record's raw bytes. Numbers start at 1; outside
 * 1..count a read gives an empty value and a write does nothing, so a wrong number cannot touch
 * neighbouring fields.
 */
#include "engine/tcameradefinition.h"

#include <cstring>

namespace vdl::engine {

std::string tcameradefinition::Ptz(int n) const {
    if (n < 1 || n > kPtzCount) return {};
    return Text(PtzOffset(n), 255);
}

void tcameradefinition::SetPtz(int n, std::string_view v) {
    if (n < 1 || n > kPtzCount) return;
    SetText(PtzOffset(n), 255, v);
}

textrafunctionrec tcameradefinition::ExtraFunction(int n) const {
    textrafunctionrec entry;
    if (n < 1 || n > kExtraFunctionCount) return entry;
    // Entry 1 lies at the base offset itself, so entry 3 starts two entry sizes after it.
    const std::size_t off =
        kExtraFunctionsOffset + static_cast<std::size_t>(n - 1) * textrafunctionrec::kSize;
    std::memcpy(entry.bytes.data(), bytes.data() + off, textrafunctionrec::kSize);
    return entry;
}

void tcameradefinition::SetExtraFunction(int n, const textrafunctionrec& v) {
    if (n < 1 || n > kExtraFunctionCount) return;
    const std::size_t off =
        kExtraFunctionsOffset + static_cast<std::size_t>(n - 1) * textrafunctionrec::kSize;
    std::memcpy(bytes.data() + off, v.bytes.data(), textrafunctionrec::kSize);
}

}  // namespace vdl::engine
