/*
 * Turns a file name into a filled table of function pointers. ZorLibraryFile picks the name,
 * dlopen maps the file and Resolve looks up one pointer after another. Finished tables are cached
 * by file name under a mutex, so a later call with the same name gets the same pointer. A failed
 * load stores nothing, and the next call tries again from the start.
 */
#include "engine/maker/zorloader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace vdl::engine::maker {

namespace {

constexpr const char* kLibraryName = "libxrlknc.so";

// Empty when the link cannot be read; ZorLibraryFile then ends up with the bare library name,
// whatever its exists test says.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

// Records only the first name that fails, so the caller can resolve them in a row and test missing
// once at the end.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out, std::string* missing) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (out == nullptr && missing->empty()) *missing = name;
    return out != nullptr;
}

}  // namespace

std::string ZorLibraryFile() {
    // A variable set to an empty text counts as not set.
    if (const char* env = std::getenv("VARDOLIN_ZOR_LIBRARY"); env != nullptr && *env != 0) {
        return env;
    }
    const auto beside = ExecutableFolder() / kLibraryName;
    std::error_code ec;
    if (!beside.empty() && std::filesystem::exists(beside, ec)) return beside.string();
    // With no slash in the name, dlopen goes through the system's search path.
    return kLibraryName;
}

const ZorLibrary* LoadZorLibrary(std::string* error) {
    static std::mutex mu;
    static std::map<std::string, std::unique_ptr<ZorLibrary>> loaded;
    const std::string file = ZorLibraryFile();
    // Held through the load as well, so two threads asking together share one table.
    std::lock_guard lock(mu);
    if (auto it = loaded.find(file); it != loaded.end()) return it->second.get();

    // RTLD_NOW makes an unresolved function fail here and not at its first call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        if (error != nullptr) *error = file + ": " + (why != nullptr ? why : "not found");
        return nullptr;
    }
    auto lib = std::make_unique<ZorLibrary>();
    lib->file = file;
    std::string missing;
    Resolve(handle, "CamLogon", lib->CamLogon, &missing);
    Resolve(handle, "CamGetStreamDef", lib->CamGetStreamDef, &missing);
    Resolve(handle, "CamSetStreamDef", lib->CamSetStreamDef, &missing);
    Resolve(handle, "CamStart", lib->CamStart, &missing);
    Resolve(handle, "CamSnapshot", lib->CamSnapshot, &missing);
    Resolve(handle, "CamFreeBuffer", lib->CamFreeBuffer, &missing);
    Resolve(handle, "CamStop", lib->CamStop, &missing);
    Resolve(handle, "CamLogoff", lib->CamLogoff, &missing);
    Resolve(handle, "CamPosition", lib->CamPosition, &missing);
    if (!missing.empty()) {
        // An incomplete library is not used; the handle is closed so a fixed file loads later.
        dlclose(handle);
        if (error != nullptr) *error = file + ": " + missing + " missing";
        return nullptr;
    }
    // Never dlclosed: the library's own threads and buffers may outlive any one session.
    return loaded.emplace(file, std::move(lib)).first->second.get();
}

}  // namespace vdl::engine::maker
