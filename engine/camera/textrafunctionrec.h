#pragma once
// One extra-function entry of a camera or a camera model: a named button that requests an
// address on the camera (or opens it in the browser). Sixteen of them follow each other in
// the model record and in the camera settings record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::engine {

class textrafunctionrec : public vdl::platform::Record<770> {
  public:
    bool Enabled() const { return Flag(0); }
    void SetEnabled(bool v) { SetFlag(0, v); }
    std::string Name() const { return Text(1, 255); }
    void SetName(std::string_view v) { SetText(1, 255, v); }
    std::string Description() const { return Text(257, 255); }
    void SetDescription(std::string_view v) { SetText(257, 255, v); }
    bool OpenInBrowser() const { return Flag(513); }
    void SetOpenInBrowser(bool v) { SetFlag(513, v); }
    // A path on the camera, or a whole address beginning with "http:".
    std::string Url() const { return Text(514, 255); }
    void SetUrl(std::string_view v) { SetText(514, 255, v); }
};
static_assert(sizeof(textrafunctionrec) == 770);

// Entry n (1..count) of the extra functions stored back to back from offset in a record's
// bytes. Any other n reads an empty entry and writes nothing.
inline textrafunctionrec ReadExtraFunctionAt(std::span<const std::uint8_t> bytes,
                                             std::size_t offset, int count, int n) {
    textrafunctionrec entry;
    if (n < 1 || n > count) return entry;
    const std::size_t at = offset + static_cast<std::size_t>(n - 1) * textrafunctionrec::kSize;
    std::memcpy(entry.bytes.data(), bytes.data() + at, textrafunctionrec::kSize);
    return entry;
}
inline void WriteExtraFunctionAt(std::span<std::uint8_t> bytes, std::size_t offset, int count,
                                 int n, const textrafunctionrec& v) {
    if (n < 1 || n > count) return;
    const std::size_t at = offset + static_cast<std::size_t>(n - 1) * textrafunctionrec::kSize;
    std::memcpy(bytes.data() + at, v.bytes.data(), textrafunctionrec::kSize);
}

}  // namespace vdl::engine
