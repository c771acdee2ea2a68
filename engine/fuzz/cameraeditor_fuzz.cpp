// The camera editor's refresh and port rules on any text, and its record round trip on any
// record. The first two bytes give the lengths of the refresh text and the port text, which
// follow; the rest is laid over a camera settings record. The editor must store a refresh
// only when the text reads back as that value, a port only inside 0..65535 (else the old one
// stays), and a record opened and confirmed twice must come out the same both times.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/cameraeditormodel.h"
#include "engine/cameraeditor/editornumbers.h"
#include "testing/fuzzcheck.h"

namespace {

using namespace vdl::engine;
using vdl::testing::Check;

twebcamsettings Confirm(const twebcamsettings& in, const std::string& refresh,
                        const std::string& port, std::size_t* messages) {
    CameraEditorModel editor("/nonexistent/vardolin-fuzz", "/nonexistent/vardolin-fuzz/", nullptr);
    editor.Open(in, false, nullptr);
    if (!refresh.empty()) editor.Form().Edit1 = refresh;
    if (!port.empty()) editor.Form().Iport = editor.Form().ctport = port;
    editor.Check();
    *messages = editor.Store().size();
    return editor.Result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t a = data[0] % 40, b = data[1] % 16;
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (rest.size() < a + b) return 0;
    const std::string refresh(rest.substr(0, a)), port(rest.substr(a, b));

    if (const auto stored = RefreshFromText(refresh)) {
        if (*stored > 0) Check(ParseIntegerText(refresh) == stored);
        Check(RefreshFromText(RefreshText(*stored)) == stored);
    }
    const PortParse parsed = ParsePortText(port);
    if (parsed.kind == PortText::kPort) Check(parsed.port >= 0 && parsed.port <= kMaxPort);

    twebcamsettings record;
    const auto tail = std::span(data + 2 + a + b, size - 2 - a - b);
    record.Overlay(tail);
    Check(RefreshFromText(RefreshText(record.Refresh())) == record.Refresh());

    std::size_t messages = 0;
    const twebcamsettings once = Confirm(record, refresh, port, &messages);
    const auto new_refresh = refresh.empty() ? RefreshFromText(RefreshText(record.Refresh()))
                                             : RefreshFromText(refresh);
    Check(once.Refresh() == (new_refresh ? *new_refresh : record.Refresh()));
    if (!port.empty()) {
        Check(once.VideoPort() == (parsed.kind == PortText::kPort ? parsed.port : record.VideoPort()));
        Check(once.ControlPort() ==
              (parsed.kind == PortText::kPort ? parsed.port : record.ControlPort()));
    }
    Check(once.bytes[4624] == 0);
    std::size_t again_messages = 0;
    const twebcamsettings twice = Confirm(once, "", "", &again_messages);
    Check(twice == once);
    return 0;
}
