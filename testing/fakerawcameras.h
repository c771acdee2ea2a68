#pragma once
// Raw TCP cameras on top of FakeServer: the camera's side of the Lumivex web view (greeting,
// login answer, "IMG_HDR" pictures), of the Didiv camera (control questions, "[" and a
// stream of "FRME" pictures with control messages mixed in) and of the Hawking camera
// (length-prefixed replies). The byte builders are also used by the protocols' unit tests.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fakeserver.h"

namespace vdl::testing {

// ---- Bytes a camera sends ---------------------------------------------------------------
// The 32-byte header and the picture; `length_field` replaces the 8 length digits when set.
std::string ImgHdrPicture(std::string_view jpeg, std::string_view length_field = {});
// "CTRL", code, n, the values, 0xFF.
std::string CtrlMessage(char code, std::string_view values = {});
// The 14-byte "R" notice and the 8-byte "[" start.
std::string CtrlNoticeR();
std::string CtrlStart();
// The 13-byte "FRME" header announcing `length` bytes, then the picture.
std::string FrmeHeader(std::uint32_t length);
std::string FrmePicture(std::string_view jpeg);
// The 4-byte head (big-endian length, two unused bytes) and the picture.
std::string LengthReply(std::string_view jpeg);

// ---- Scripts ------------------------------------------------------------------------------
struct RawCameraOptions {
    std::vector<std::string> pictures;
    // Pieces the camera's bytes leave in (0: each message whole).
    std::size_t piece = 0;
    // Stop after this many pictures and keep the connection silent until the client closes.
    bool stall_after_pictures = false;
};

// Lumivex: greets, expects the 48-byte login, answers "0301", then answers each "0110" with
// the next picture. Closes after the last one (or stalls).
FakeServer::Script ImgHdrCameraScript(RawCameraOptions options);
// Didiv: expects the 27-byte login, asks V, W, P and X and reads each answer, sends S and R,
// then "[" and streams the pictures with a control message after each, then one more picture
// start so the last one is completed. Closes (or stalls) afterwards.
FakeServer::Script CtrlCameraScript(RawCameraOptions options);
// Hawking: answers each "0110\n" with the next reply, then closes (or stalls).
FakeServer::Script LengthCameraScript(RawCameraOptions options);

}  // namespace vdl::testing
