// The tests' Zor library: built from the station's contract header, it answers as scripted
// and records every call, so the tests can check what the driver passed and that every
// session and picture buffer was given back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/maker/zorlibrary.h"
#include "engine/tests/fakezor/fakezor.h"

namespace {

struct State {
    std::recursive_mutex mu;
    std::string trail;
    std::string trail_copy;
    std::map<std::string, std::vector<std::uint8_t>> scripts;
    std::vector<std::uint8_t> picture;
    std::uint32_t count_override = 0xffffffffu;
    std::set<std::uint8_t*> buffers;
    std::set<std::uintptr_t> sessions;
    std::uintptr_t next_session = 0x100;
    std::uint8_t size_code = 9;
    FakeZorHookFn hook = nullptr;
    void* hook_context = nullptr;
};

State& S() {
    static State s;
    return s;
}

// Records the line and gives the scripted answer (0 when none is scripted).
std::uint8_t Call(const char* function, const std::string& line) {
    State& s = S();
    std::uint8_t result = 0;
    FakeZorHookFn hook = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(s.mu);
        s.trail += line + "\n";
        auto& script = s.scripts[function];
        if (!script.empty()) {
            result = script.front();
            script.erase(script.begin());
        }
        hook = s.hook;
        context = s.hook_context;
    }
    if (hook != nullptr) hook(function, context);
    return result;
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

std::string N(std::uintptr_t v) {
    return std::to_string(v);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void FakeZorReset(void) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.trail.clear();
    s.scripts.clear();
    s.picture.clear();
    s.count_override = 0xffffffffu;
    s.size_code = 9;
    if (s.sessions.empty()) s.next_session = 0x100;
    s.hook = nullptr;
    s.hook_context = nullptr;
}

__attribute__((visibility("default"))) void FakeZorSetPicture(const uint8_t* bytes, uint32_t size,
                                                              uint32_t count_override) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.picture.assign(bytes, bytes + size);
    s.count_override = count_override;
}

__attribute__((visibility("default"))) void FakeZorScript(const char* function, uint8_t result,
                                                          int times) {
    State& s = S();
    std::lock_guard lock(s.mu);
    for (int i = 0; i < times; ++i) s.scripts[function].push_back(result);
}

__attribute__((visibility("default"))) void FakeZorSetHook(FakeZorHookFn hook, void* context) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.hook = hook;
    s.hook_context = context;
}

__attribute__((visibility("default"))) const char* FakeZorTrail(void) {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.trail_copy = s.trail;
    return s.trail_copy.c_str();
}

__attribute__((visibility("default"))) int FakeZorOutstandingBuffers(void) {
    State& s = S();
    std::lock_guard lock(s.mu);
    return static_cast<int>(s.buffers.size());
}

__attribute__((visibility("default"))) int FakeZorOpenSessions(void) {
    State& s = S();
    std::lock_guard lock(s.mu);
    return static_cast<int>(s.sessions.size());
}

uint8_t CamLogon(const char* host, uint16_t port, const char* user, const char* password,
                 uintptr_t window, uint32_t flags, uintptr_t* session) {
    const std::uint8_t r =
        Call("CamLogon", std::string("CamLogon ") + host + " " + std::to_string(port) + " " +
                             user + " " + password + " " + N(window) + " " + N(flags));
    if (r != 0) return r;
    State& s = S();
    std::lock_guard lock(s.mu);
    *session = s.next_session++;
    s.sessions.insert(*session);
    return 0;
}

uint8_t CamGetStreamDef(uintptr_t session, uint8_t* stream_def) {
    const std::uint8_t r = Call("CamGetStreamDef", "CamGetStreamDef " + N(session));
    if (r != 0) return r;
    State& s = S();
    std::lock_guard lock(s.mu);
    const std::uint8_t first[4] = {0x44, 0x33, 0x22, 0x11};
    std::memcpy(stream_def, first, 4);
    stream_def[ZOR_STREAM_DEF_SIZE_CODE_OFFSET] = s.size_code;
    return 0;
}

uint8_t CamSetStreamDef(uintptr_t session, uint8_t* stream_def) {
    const std::uint8_t code = stream_def[ZOR_STREAM_DEF_SIZE_CODE_OFFSET];
    const std::uint8_t r =
        Call("CamSetStreamDef", "CamSetStreamDef " + N(session) + " size=" + std::to_string(code));
    if (r != 0) return r;
    State& s = S();
    std::lock_guard lock(s.mu);
    s.size_code = code;
    return 0;
}

uint8_t CamStart(uintptr_t session, const uint8_t* start_block) {
    return Call("CamStart", "CamStart " + N(session) + " " + Hex(start_block, ZOR_START_BLOCK_SIZE));
}

uint8_t CamSnapshot(uintptr_t session, ZorSnapshotDescriptor* d) {
    const bool field_ok = d->picture_field == &d->picture;
    const std::uint8_t r =
        Call("CamSnapshot", "CamSnapshot " + N(session) + " field=" + (field_ok ? "ok" : "bad") +
                                " " + std::to_string(d->reserved) + " " + std::to_string(d->one));
    if (r != 0) return r;
    State& s = S();
    std::lock_guard lock(s.mu);
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(s.picture.size() + 1));
    if (!s.picture.empty()) std::memcpy(buffer, s.picture.data(), s.picture.size());
    s.buffers.insert(buffer);
    d->picture = buffer;
    d->count = s.count_override != 0xffffffffu ? s.count_override
                                               : static_cast<std::uint32_t>(s.picture.size());
    return 0;
}

uint8_t CamFreeBuffer(uint8_t* picture) {
    const std::uint8_t r = Call("CamFreeBuffer", "CamFreeBuffer");
    State& s = S();
    std::lock_guard lock(s.mu);
    // A buffer given back twice, or never handed out, would be a fault of the caller.
    if (s.buffers.erase(picture) == 0) std::abort();
    std::free(picture);
    return r;
}

uint8_t CamStop(uintptr_t session) {
    return Call("CamStop", "CamStop " + N(session));
}

uint8_t CamLogoff(uintptr_t session) {
    const std::uint8_t r = Call("CamLogoff", "CamLogoff " + N(session));
    State& s = S();
    std::lock_guard lock(s.mu);
    if (s.sessions.erase(session) == 0) std::abort();
    return r;
}

uint8_t CamPosition(uintptr_t session, int32_t direction) {
    return Call("CamPosition", "CamPosition " + N(session) + " " + std::to_string(direction));
}

}  // extern "C"
