/*
 * Turns the two port arguments into a link, then serves it one request at a time: each request
 * goes to the form, whose reply goes back before the next is read. The form works on the link's
 * shared view, so the link is set up first. A failed wait or a terminate command ends the loop.
 */
#include "reader/readerprogram.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "reader/tmread.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/tclientserverhelper.h"

namespace vdl::reader {

namespace {

std::optional<std::int32_t> ParsePort(const char* text) {
    if (!text) return std::nullopt;
    std::int32_t v = 0;
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, v);
    // The whole text must be the number: "80x" stops before the end and is refused, as are 0 and
    // 65536.
    if (ec != std::errc() || p != end || v <= 0 || v > 65535) return std::nullopt;
    return v;
}

std::chrono::milliseconds SilenceLimit() {
    if (const char* v = std::getenv("VDLMREAD_SILENCE_MS")) {
        // Parsed by the port rules, so the limit can be 1 to 65535 ms; "70000" leaves the default
        // in place.
        if (const auto ms = ParsePort(v)) return std::chrono::milliseconds(*ms);
    }
    return std::chrono::milliseconds(10000);
}

void ToStderr(const std::string& line) {
    std::fprintf(stderr, "vdlmread: %s\n", line.c_str());
}

}  // namespace

int RunReaderProgram(int argc, char** argv) {
    const auto a = argc > 1 ? ParsePort(argv[1]) : std::nullopt;
    const auto b = argc > 2 ? ParsePort(argv[2]) : std::nullopt;
    if (!a || !b) {
        ToStderr("usage: vdlmread <command port> <OK port>");
        return 2;
    }
    ToStderr("Port is " + std::to_string(*a));
    ToStderr("OKPort is " + std::to_string(*b));

    rec::tclientServerHelper link;
    try {
        link.CreateServer(*a, *b, SilenceLimit());
    } catch (const std::exception& e) {
        ToStderr(e.what());
        return 1;
    }
    Tmread form(link.SharedView(), ToStderr);
    link.SetErrorCallback([&form](std::int32_t) { form.OnHelperError(); });

    while (!form.Terminating()) {
        std::int32_t code = 0;
        std::vector<std::uint8_t> payload;
        if (link.WaitRequest(code, payload) != rec::csres_ok) {
            form.CmdTerminate();
            break;
        }
        const Tmread::Reply reply = form.DispatchCommand(code, payload);
        // A terminate command is carried out but gets no reply.
        if (code != rec::cscmd_terminate) link.SendReply(reply.payload, reply.status);
    }
    form.Finish();
    return 0;
}

}  // namespace vdl::reader
