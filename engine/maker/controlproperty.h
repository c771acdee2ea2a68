#pragma once
// Setting a control's plain field from a property value by name.
#include <cstdint>
#include <string>
#include <variant>

#include "engine/maker/controlstream.h"

namespace vdl::engine::maker {

inline void AssignProperty(std::int32_t& field, const ControlValue& value) {
    if (const auto* v = std::get_if<std::int32_t>(&value)) field = *v;
}
inline void AssignProperty(std::string& field, const ControlValue& value) {
    if (const auto* v = std::get_if<std::string>(&value)) field = *v;
}

}  // namespace vdl::engine::maker
