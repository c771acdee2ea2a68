// Text and shortcut files dropped from other programs: every address handed on is one line of
// the input starting "http:", and a shortcut file gives what its first 64 KB give.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fuzzcheck.h"
#include "ui/quickbar/linkdrops.h"

// Sends one input down three paths: the raw text through AddAddressText, its first 64 KB through
// ReadUrlText, and the same bytes by way of a real file through ReadUrlFile.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vdl::testing::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> got;
    const auto sink = [&got](const std::string& a) { got.push_back(a); };
    vdl::ui::AddAddressText(text, sink);
    for (const auto& a : got) {
        // Setting bit 0x20 lower-cases an ASCII letter: 'H' is 0x48 and becomes 0x68, 'h'.
        Check(a.size() >= 5 && (a[0] | 0x20) == 'h' && a.find_first_of("\r\n") == std::string::npos);
        Check(text.find(a) != std::string_view::npos);
    }
    std::vector<std::string> from_text;
    vdl::ui::ReadUrlText(text.substr(0, vdl::ui::kMaxUrlFileBytes),
                         [&from_text](const std::string& a) { from_text.push_back(a); });
    Check(from_text.size() <= 1 || std::all_of(from_text.begin(), from_text.end(),
                                               [](const std::string& a) { return !a.empty(); }));

    // One name per process, reused by every run; the process number keeps fuzzers running side by
    // side apart. The mixed-case ending also exercises the case-blind test in ReadUrlFile.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("vdl-linkdrops-" + std::to_string(::getpid()) + ".Url");
    {
        // The block around the stream matters: leaving it flushes and closes the file before
        // ReadUrlFile opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::vector<std::string> from_file;
    vdl::ui::ReadUrlFile(file, [&from_file](const std::string& a) { from_file.push_back(a); });
    // The file holds the whole input, so equal results also show that ReadUrlFile cuts at the same
    // byte as the substr above.
    Check(from_file == from_text);
    std::filesystem::remove(file);
    return 0;
}
