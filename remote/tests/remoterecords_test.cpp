// Golden bytes of the remote-access records, and the HTTP form's reply to a password check.
#include <gtest/gtest.h>

#include <string>

#include "remote/clienttable.h"
#include "remote/frameboard.h"
#include "remote/parseremoterequest.h"
#include "remote/tmessagehandlerthread.h"
#include "remote/tracsettingsrec.h"
#include "remote/tremotecamerarec.h"
#include "remote/tremotecamerastatus.h"
#include "remote/tremotereplyrec.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"

namespace vdl::remote {
namespace {

using vdl::testing::F64Patch;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::Patch;
using vdl::testing::TextPatch;

// Pins the byte layout of the remote-access records and the answers the request handlers give,
// without any network. The record tests set fields and compare the whole image with one built from
// patches at fixed offsets, so a moved field fails. The handler tests share a fixture whose
// environment points at its own clock, client table, hooks and board; they run one request through
// a handler and look at the reply and at what changed in the table or hooks.
TEST(RemoteRecords, CameraStatusBytes) {
    tremotecamerastatus s;
    s.set_running(true);
    s.set_enabled(true);
    s.set_connection_lost(true);
    s.set_last_frame_time(46000.5);
    s.set_patrol_running(true);
    s.set_mode(kStatusModeMotion);
    // The flags take bytes 0, 1 and 3, with byte 2 left clear; the time starts at 8, and the mode
    // is the last byte, 254 for motion.
    EXPECT_BYTES_EQ(s.Bytes(), ImageOf(18, {Patch{0, {1, 1, 0, 1}}, F64Patch(8, 46000.5),
                                            Patch{16, {1, 254}}}));
}

TEST(RemoteRecords, CameraEntryBytes) {
    tremotecamerarec e;
    e.set_name("Piha");
    e.set_address("10.0.0.5:8080");
    e.set_description("Etuovi");
    e.set_enabled(true);
    e.set_has_presets(true);
    e.set_has_pan_tilt(true);
    e.set_has_zoom(false);
    e.set_has_focus(true);
    e.set_has_auto_focus(false);
    e.set_preset_count(6);
    e.set_has_home(true);
    // The nine bytes from 194 follow the setters except that the presets flag appears again at
    // 200, before the count at 201 and home at 202. Zoom and automatic focus are off, which makes
    // a swapped pair of flags visible.
    EXPECT_BYTES_EQ(e.Bytes(),
                    ImageOf(203, {TextPatch(0, "Piha"), TextPatch(33, "10.0.0.5:8080"),
                                  TextPatch(66, "Etuovi"),
                                  Patch{194, {1, 1, 1, 0, 1, 0, 1, 6, 1}}}));
}

TEST(RemoteRecords, RecordingNameEntryIsSeventeenBytes) {
    tremotefilename n;
    // The name has 15 characters, so cutting at 16 leaves it whole, and the entry keeps room for a
    // closing zero.
    n.set_name(std::string("2009010112.fmpg").substr(0, 16));
    EXPECT_BYTES_EQ(n.Bytes(), ImageOf(17, {TextPatch(0, "2009010112.fmpg")}));
}

TEST(RemoteRecords, RacSettingsBytes) {
    tracsettingsrec r;
    r.set_allowrac(true);
    r.set_racpn(9000);
    r.set_racsn("Vartio");
    r.set_racdesc("d");
    r.set_racservername("north-1");
    r.set_rap("Pw");
    r.set_rap2("Pw");
    r.set_iosport(8080);
    r.set_racmaxclients(32);
    r.set_mcrows(2);
    r.set_mccols(3);
    r.set_allowptz(true);
    // The gaps between patches are compared as well. The last field, at 1320, is a four-byte
    // number, although its setter takes a bool, giving 1324 bytes in all.
    EXPECT_BYTES_EQ(r.Bytes(),
                    ImageOf(1324, {Patch{0, {1}}, I32Patch(4, 9000), TextPatch(8, "Vartio"),
                                   TextPatch(25, "d"), TextPatch(281, "north-1"),
                                   TextPatch(537, "Pw"), TextPatch(793, "Pw"),
                                   I32Patch(1052, 8080), I32Patch(1308, 32), I32Patch(1312, 2),
                                   I32Patch(1316, 3), I32Patch(1320, 1)}));
    // With nothing set, a fresh record still yields a usable port.
    EXPECT_EQ(tracsettingsrec().BinaryPort(), 8888);
}

// The environment keeps addresses of the other members, so a test can change hooks or settings
// after construction. The clock is declared before the table, which is built from it.
struct HandlerFixture : ::testing::Test {
    vdl::testing::FakeClock clock;
    ClientTable table{clock, 32};
    RemoteHooks hooks;
    FrameBoard board;
    RequestEnvironment env;
    HandlerFixture() {
        // Longer than the field on purpose: the reply must carry just the first 16 characters,
        // "SystemNameLonger".
        env.settings.set_racsn("SystemNameLongerThan16");
        env.settings.set_rap("Secret");
        env.server_name = "north";
        env.table = &table;
        env.clock = &clock;
        env.hooks = &hooks;
        env.board = &board;
    }
    // Parses the text into a binary record and runs the HTTP handler on it, passing the password
    // as typed beside the record, which holds it in lower case. Returns nothing when the handler
    // gives no reply.
    std::optional<std::string> Http(const std::string& text, const std::string& from = "127.0.0.1") {
        tremoterequestrec rec;
        ParsedExtras extras;
        EXPECT_TRUE(ParseRemoteRequest(text, rec, &extras));
        tmessagehandlerthread_httpreply h(env, {from, 40000, 1},
                                          std::string(rec.bytes.begin(), rec.bytes.end()),
                                          extras.authpass_as_sent);
        const auto reply = h.HandleRequest();
        if (!reply) return std::nullopt;
        return reply->Bytes();
    }
};

TEST_F(HandlerFixture, CheckAuthOverHttpGivesTheHeaderAndTheGoldenReply) {
    const auto out = Http("GET /kmi_checkauth?authpass=Secret&tag=7& HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(out);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 240\r\n\r\n";
    ASSERT_EQ(out->substr(0, head.size()), head);
    const std::string body = out->substr(head.size());
    // The record echoes the lower-cased password; the capitals as sent are what matched.
    EXPECT_BYTES_EQ(std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                    ImageOf(240, {I32Patch(0, 731), TextPatch(25, "secret"), I32Patch(60, 7),
                                  F64Patch(72, kHttpMarkerStart), I32Patch(152, 801),
                                  TextPatch(156, "north"), TextPatch(173, "SystemNameLonger"),
                                  F64Patch(200, kHttpMarkerServerTime)}));
    // A served request leaves its client in the table.
    EXPECT_EQ(table.Size(), 1u);
}

TEST_F(HandlerFixture, PasswordCheckResults) {
    struct Case {
        std::string rap, rap2, sent;
        std::int32_t want;
    } cases[] = {
        {"", "", "", RemoteStatusFirstPassword},
        {"", "", "x", RemoteStatusBadPassword},
        {"Abc", "", "abc", RemoteStatusBadPassword},  // binary form: case counts
        {"Abc", "Abc", "Abc", RemoteStatusFirstPassword},
        {"one", "two", "two", RemoteStatusSecondPassword},
        {"seventeen-chars-x", "", "seventeen-chars-", RemoteStatusBadPassword},
    };
    for (const auto& c : cases) {
        env.settings.set_rap(c.rap);
        env.settings.set_rap2(c.rap2);
        tremoterequestrec rec;
        rec.set_command(kCmdPing);
        rec.set_authpass(c.sent);
        // The plain handler receives only the record, so the password is compared exactly as
        // stored there. In the last case 16 matching characters of a 17-character password must
        // not be enough.
        tmessagehandlerthread h(env, {"127.0.0.1", 1, 1}, std::string(rec.bytes.begin(), rec.bytes.end()));
        const auto out = h.HandleRequest();
        ASSERT_TRUE(out);
        EXPECT_EQ(h.CheckPassword(), c.want) << c.rap << "/" << c.rap2 << "/" << c.sent;
        // The wire tells only right (801) from wrong (802); which of the two passwords matched is
        // known from CheckPassword alone.
        const std::int32_t wire = c.want == RemoteStatusBadPassword ? 802 : 801;
        EXPECT_EQ(h.Reply().status(), wire);
    }
}

TEST_F(HandlerFixture, CommandsWithoutAStationHookAnswerUnknown) {
    for (const char* word : {"kmi_getrecording", "kmi_enabletimer", "kmi_disabletimer",
                             "kmi_startall", "kmi_enablealarms"}) {
        const auto out = Http(std::string("GET /") + word + "?authpass=Secret& HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(out);
        tremotereplyrec reply;
        // These replies have no payload, so the last 240 bytes are the record and the HTTP header
        // before them can be ignored.
        reply.Overlay(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(out->data()) + out->size() - 240, 240));
        EXPECT_EQ(reply.status(), RemoteStatusUnknownCommand) << word;
    }
    bool switched = false;
    // Once the hook is set, the word refused above reaches it, and the "enable" form passes true.
    hooks.SwitchAlarms = [&](bool on) { switched = on; };
    Http("GET /kmi_enablealarms?authpass=Secret& HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(switched);
}

// The text itself parses, as Http expects; it is the handler that declines the word, and it does
// so before a client is entered in the table.
TEST_F(HandlerFixture, UnknownWordClosesWithoutAReply) {
    EXPECT_FALSE(Http("GET /kmi_fly?authpass=Secret& HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
}  // namespace vdl::remote
