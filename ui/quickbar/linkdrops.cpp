/*
 * Picks "http:" addresses out of dropped text and shortcut files. ReadUrlFile loads a bounded
 * piece of a file for ReadUrlText, which hands the rest of the first "URL=" line to
 * AddAddressText, and matches go to the sink. ForEachLine splits the text for both, and its
 * callback returns false to stop.
 */
#include "ui/quickbar/linkdrops.h"

#include <fstream>

namespace vdl::ui {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(line[i]) != Lower(prefix[i])) return false;
    return true;
}

// Lines end at CR LF, LF or CR, as the text readers of the shortcut files take them.
template <typename F>
void ForEachLine(std::string_view text, F f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (!f(text.substr(start, end - start))) return;
        start = end;
        // CR LF is skipped as one break, so "a\r\nb" goes on from 1 to 3. Two LFs are skipped one
        // at a time and give an empty line between them.
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
}

}  // namespace

void AddAddressText(std::string_view text, const AddressSink& sink) {
    ForEachLine(text, [&](std::string_view line) {
        if (StartsNoCase(line, "http:") && sink) sink(std::string(line));
        return true;
    });
}

void ReadUrlText(std::string_view content, const AddressSink& sink) {
    ForEachLine(content, [&](std::string_view line) {
        if (!StartsNoCase(line, "URL=")) return true;
        AddAddressText(line.substr(4), sink);
        // Stops at the first "URL=" line even when it held no "http:" address.
        return false;
    });
}

void ReadUrlFile(const std::filesystem::path& path, const AddressSink& sink) {
    const std::string name = path.string();
    if (name.size() < 4 || !StartsNoCase(std::string_view(name).substr(name.size() - 4), ".URL"))
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string content(kMaxUrlFileBytes, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A file shorter than the buffer is normal; trimming to the bytes really read drops the zero
    // padding.
    content.resize(static_cast<std::size_t>(in.gcount()));
    ReadUrlText(content, sink);
}

}  // namespace vdl::ui
