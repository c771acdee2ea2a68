/*
 * Appends entries to a named text file, with Lock guarding both the name and the write so that
 * entries from several threads do not mix within one log object.
 */
#include "engine/helpers/terrorlog.h"

#include <exception>

#include "platform/files.h"

namespace vdl::engine {

std::string terrorlog::FileName() const {
    std::lock_guard guard(Lock);
    return file_name_;
}

void terrorlog::SetFileName(std::string_view file_name) {
    std::lock_guard guard(Lock);
    file_name_ = std::string(file_name);
}

bool terrorlog::Add(std::string_view line) {
    // Relaxed order is enough because the flag publishes no other data; the name is read under
    // Lock.
    if (Enabled.load(std::memory_order_relaxed) == 0) return false;
    try {
        std::lock_guard guard(Lock);
        if (file_name_.empty()) return false;
        return platform::AppendLine(file_name_, line);
    } catch (...) {
        return false;  // e.g. out of memory building the path: the entry is dropped
    }
}

bool terrorlog::AddLines(const std::vector<std::string>& lines) {
    if (Enabled.load(std::memory_order_relaxed) == 0 || lines.empty()) return false;
    try {
        // The block is built before Lock is taken, so other threads wait only for the write. Lines
        // "a" and "b" become "a\r\nb".
        std::string block;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) block += "\r\n";
            block += lines[i];
        }
        std::lock_guard guard(Lock);
        if (file_name_.empty()) return false;
        return platform::AppendLine(file_name_, block);
    } catch (...) {
        return false;
    }
}

}  // namespace vdl::engine
