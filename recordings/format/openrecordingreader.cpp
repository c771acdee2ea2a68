/*
 * Chooses a recording reader by the end of the file name. Motion-JPEG files are opened directly,
 * while encoded video goes through a process-wide factory that must be registered beforehand. One
 * mutex guards that factory for both registering and opening.
 */
#include "recordings/format/openrecordingreader.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "platform/error.h"
#include "recordings/format/mjpgfilereader.h"

namespace vdl::rec {
namespace {

// Function-local statics are built on first use, so registration also works during static
// initialization.
std::mutex& FactoryLock() {
    static std::mutex mu;
    return mu;
}

EncodedVideoReaderFactory& Factory() {
    static EncodedVideoReaderFactory factory;
    return factory;
}

// Only name is folded to upper case, so tail must be given in capitals: "a.fmpg" matches "FMPG".
bool EndsWithNoCase(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    name.remove_prefix(name.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != tail[i]) return false;
    }
    return true;
}

}  // namespace

void SetEncodedVideoReaderFactory(EncodedVideoReaderFactory factory) {
    std::lock_guard lock(FactoryLock());
    Factory() = std::move(factory);
}

std::unique_ptr<tmjpgfilereader> OpenRecordingReader(
    const std::filesystem::path& name, PumpCallback pump, RunInThreadCallback run_in_thread,
    const std::function<void(const std::string&)>& show_message) {
    const std::string text = name.string();
    if (EndsWithNoCase(text, "MJPG")) {
        return std::make_unique<MjpgFileReader>(name, std::move(pump), std::move(run_in_thread));
    }
    if (EndsWithNoCase(text, "FMPG")) {
        EncodedVideoReaderFactory factory;
        {
            // The factory is copied under the lock and called outside it, so a slow open does not
            // block other threads.
            std::lock_guard lock(FactoryLock());
            factory = Factory();
        }
        if (!factory) throw platform::VdlError("Videotallenteen lukija ei ole käytettävissä");
        return factory(name, std::move(pump), std::move(run_in_thread));
    }
    if (show_message) show_message("Unknown File Type");
    return nullptr;
}

}  // namespace vdl::rec
