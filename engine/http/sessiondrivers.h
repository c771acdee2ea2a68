#pragma once
// The session-login drivers: cameras that hand out pictures only inside a session. Each first
// logs in or asks for a session identifier, then fetches pictures with it.
//
//   14 Pelco JPEG         POST the login form, keep the PHP session cookie, picture loop
//   15 Sanyo JPEG         GET the index page for a session cookie, picture loop
//   16 Panasonic WV 502   GET an identifier ("var giUid"), then one push-stream GET
//   17 Panasonic WV 472   GET an identifier ("?UID="), picture loop
//   19 Canon VB60         open a session ("s:="), picture loop, close it when stopped
//
// Types 15, 16, 17 and 19 run again and again within one attempt; a run whose session
// request failed or brought no session, or whose pictures failed, ends the attempt instead,
// so a dead camera waits the attempt's pause rather than being asked in a tight loop.
#include <cstdint>
#include <string_view>

#include "engine/http/driverhost.h"

namespace vdl::engine::http {

// How a run of a repeated driver ended.
enum class SessionRun {
    kAgain,  // the session ran; run it again at once (while the camera runs)
    kPause,  // the session could not be had or its pictures failed: wait before trying again
};

SessionRun FetchLoginSession(DriverHost& host);
SessionRun FetchCookieSession(DriverHost& host);
SessionRun FetchGetUidSession(DriverHost& host);
SessionRun FetchGetUidPage(DriverHost& host);
SessionRun FetchWvHttpSession(DriverHost& host);

// The dispatch of the session types with their repeat rules and watchdog; returns when the
// thread is terminated, the camera stops, or the attempt should pause.
void RunSessionType(DriverHost& host, std::int32_t type);

// The transfer handler of type 15: a picture complete at the reply's Content-Length (every
// piece when it has none) is shown at once and the request interrupted.
void ContentTransfer(DriverHost& host, std::string_view chunk);

// Clears every setting and event of the connection's client, keeping its stop grace.
void ResetHttp(DriverHost& host);

}  // namespace vdl::engine::http
