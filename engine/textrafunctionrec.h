#pragma once
// One extra-function entry of a camera or a camera model: a named button that requests an
// address on the camera (or opens it in the browser). Sixteen of them follow each other in
// the model record and in the camera settings record.
#include <cstdint>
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

}  // namespace vdl::engine
