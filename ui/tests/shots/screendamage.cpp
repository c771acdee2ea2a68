// Watches the X server of $DISPLAY for drawing anywhere on its screen (the DAMAGE extension, on
// the root window) and prints "painted N" (N = 1, 2, ...) each time the screen has changed, as
// the screenshot programs do (paintreport.h). Lets the tests grab the screen on an event when
// the program they watch is the station itself, which prints nothing of its own.
//
// "painted 1" stands for the screen as it is when the watch starts; each later line follows a
// change. Each line is printed after a round trip to the server, so a grab made after it sees
// every pixel drawn up to the change. Ends when the server goes.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

// A round trip: when the reply is back, the server has carried out every request before it.
bool RoundTrip(xcb_connection_t* c) {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply != nullptr;
}

void Report(int count) {
    std::printf("painted %d\n", count);
    std::fflush(stdout);
}

}  // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "screen_damage: no X server at $DISPLAY\n");
        return 1;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (ext == nullptr || !ext->present) {
        std::fprintf(stderr, "screen_damage: the X server has no DAMAGE extension\n");
        return 1;
    }
    // The client must tell the version it speaks before any other damage request.
    std::free(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    // One event when the damage region turns non-empty; none more until it is emptied again.
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    if (!RoundTrip(c)) return 1;

    int count = 0;
    Report(++count);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        bool changed = (event->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY;
        std::free(event);
        // Everything already queued belongs to the same change.
        while (xcb_generic_event_t* more = xcb_poll_for_event(c)) {
            changed = changed || (more->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY;
            std::free(more);
        }
        if (!changed) continue;
        // Emptied before the round trip: drawing after this point sends a new event, drawing
        // before it is on the screen when the line goes out.
        xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
        if (!RoundTrip(c)) break;
        Report(++count);
    }
    xcb_disconnect(c);
    return 0;
}
