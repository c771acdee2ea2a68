/*
 * Reaches the numbered entries of a model record by computing their offsets.
 */
#include "engine/models/tcameradefinition.h"

#include <cstring>

namespace vdl::engine {

std::string tcameradefinition::Ptz(int n) const {
    // Beyond the range the offset hits a neighbouring field: 11 gives 2818 + 10 * 256 = 5378, the
    // channel template.
    if (n < 1 || n > kPtzCount) return {};
    return Text(PtzOffset(n), 255);
}

void tcameradefinition::SetPtz(int n, std::string_view v) {
    if (n < 1 || n > kPtzCount) return;
    SetText(PtzOffset(n), 255, v);
}

textrafunctionrec tcameradefinition::ExtraFunction(int n) const {
    return ReadExtraFunctionAt(bytes, kExtraFunctionsOffset, kExtraFunctionCount, n);
}

void tcameradefinition::SetExtraFunction(int n, const textrafunctionrec& v) {
    WriteExtraFunctionAt(bytes, kExtraFunctionsOffset, kExtraFunctionCount, n, v);
}

}  // namespace vdl::engine
