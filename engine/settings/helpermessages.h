#pragma once
// The fixed messages the shared picture and caption helpers raise. Callers that catch them
// (the picture pipeline, players, printing) compare against these, so they live in one place.
#include <string_view>

namespace vdl::engine {

// tfastbm::Attach without a bitmap.
inline constexpr std::string_view kNilBitmapMessage = "Nil pointer to bitmap";
// tfastbm::Attach of a bitmap that is neither 24-bit nor 8-bit.
inline constexpr std::string_view kNot24BitMessage = "Ei 24-bittinen bittikartta";
// tfastbm::Attach of a bitmap taller than its row table.
inline constexpr std::string_view kBitmapTooBigMessage = "Bittikartta liian iso tähän operaatioon";
// expandcaption of a template with a "<" that no ">" closes.
inline constexpr std::string_view kUnpairedTagMessage = "Symbolilla \"<\" ei paria kuvatekstissä";

}  // namespace vdl::engine
