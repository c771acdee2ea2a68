#pragma once
// Links dragged onto the quick bar from other programs: dropped text and internet shortcut
// files (".URL"). Every "http:" line found goes to the sink; the bar adds nothing for it.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vdl::ui {

using AddressSink = std::function<void(const std::string& address)>;

// Every line whose first five characters, lower-cased, are "http:".
void AddAddressText(std::string_view text, const AddressSink& sink);

// Largest shortcut file read; a bigger one is read only up to here.
inline constexpr std::size_t kMaxUrlFileBytes = 64 * 1024;

// For a path ending in ".URL" (any case): the rest of the first line starting "URL=" (any
// case) goes through AddAddressText. Errors are ignored.
void ReadUrlFile(const std::filesystem::path& path, const AddressSink& sink);
// The same over a shortcut's bytes already read.
void ReadUrlText(std::string_view content, const AddressSink& sink);

}  // namespace vdl::ui
