#pragma once
// The push-stream drivers: one long request whose reply is a motion-JPEG stream, cut into
// pictures as it arrives. Plain GET (type 0, with the camera's Basic or Digest login), POST
// with an empty body (type 12) and the AC stream address (type 5).
#include <string_view>

#include "engine/http/driverhost.h"
#include "engine/http/pushframecutter.h"

namespace vdl::engine::http {

enum class PushKind { kGet, kPost, kAcStream };

// The AC stream's path after the camera's motion address.
inline constexpr std::string_view kAcStreamPath = "__/ac/stream?mode=v";

// Runs the request until the camera ends it, it fails, the watchdog gives the connection up
// or the thread is terminated. Raises nothing of the request's own failure.
void FetchPushStream(DriverHost& host, PushKind kind);

// The transfer handler: hands each completed picture to the frame road.
void PushTransfer(DriverHost& host, PushFrameCutter& cutter, std::string_view chunk);

// After the request: what the cutter still holds is the last picture when it is a whole one.
void DeliverRest(DriverHost& host, PushFrameCutter& cutter);

}  // namespace vdl::engine::http
