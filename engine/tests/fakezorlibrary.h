/*
 * Points the station's environment variable at the fake library, loads it and binds its scripting
 * functions to public members that tests call like methods. Trail and Count turn the recorded text
 * into lines a test can check. The script and trail live in the loaded library, not in the object,
 * so both constructor and destructor reset them, and two objects alive together would share one
 * state.
 */
#pragma once
// The tests' Zor library, loaded the way the station loads the maker's (VARDOLIN_ZOR_LIBRARY)
// and scripted through its extra functions.
#include <dlfcn.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/fakezor/fakezor.h"

namespace vdl::engine::testkit {

class FakeZorLibrary {
  public:
    FakeZorLibrary() {
        setenv("VARDOLIN_ZOR_LIBRARY", VDL_FAKE_ZOR_LIBRARY, 1);
        handle_ = dlopen(VDL_FAKE_ZOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) ADD_FAILURE() << dlerror();
        Reset = Get<FakeZorResetFn>("FakeZorReset");
        SetPicture = Get<FakeZorSetPictureFn>("FakeZorSetPicture");
        Script = Get<FakeZorScriptFn>("FakeZorScript");
        SetHook = Get<FakeZorSetHookFn>("FakeZorSetHook");
        TrailText = Get<FakeZorTrailFn>("FakeZorTrail");
        OutstandingBuffers = Get<FakeZorCountFn>("FakeZorOutstandingBuffers");
        OpenSessions = Get<FakeZorCountFn>("FakeZorOpenSessions");
        Reset();
    }
    ~FakeZorLibrary() {
        Reset();
        unsetenv("VARDOLIN_ZOR_LIBRARY");
        // Kept loaded: the station never unloads the library either.
    }
    FakeZorLibrary(const FakeZorLibrary&) = delete;
    FakeZorLibrary& operator=(const FakeZorLibrary&) = delete;

    // Splits a fresh reading of the trail on each call; getline drops the line ends, so a final
    // newline adds no empty entry.
    std::vector<std::string> Trail() const {
        std::vector<std::string> lines;
        std::istringstream in(TrailText());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // How many calls of the trail begin with prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start of the line; an empty prefix therefore
        // counts every line.
        for (const auto& line : Trail()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    void Picture(const std::vector<std::uint8_t>& bytes, std::uint32_t count = 0xffffffffu) {
        SetPicture(bytes.data(), static_cast<std::uint32_t>(bytes.size()), count);
    }

    FakeZorResetFn Reset = nullptr;
    FakeZorSetPictureFn SetPicture = nullptr;
    FakeZorScriptFn Script = nullptr;
    FakeZorSetHookFn SetHook = nullptr;
    FakeZorTrailFn TrailText = nullptr;
    FakeZorCountFn OutstandingBuffers = nullptr;
    FakeZorCountFn OpenSessions = nullptr;

  private:
    // The cast is unchecked: Fn has to match the exported function's real signature.
    template <typename Fn>
    Fn Get(const char* name) {
        return handle_ == nullptr ? nullptr : reinterpret_cast<Fn>(dlsym(handle_, name));
    }
    void* handle_ = nullptr;
};

}  // namespace vdl::engine::testkit
