/*
 * Builds the byte messages of three camera protocols and plays them back as FakeServer scripts.
 * Each script's lambda holds a copy of the options, so every connection starts again at the first
 * picture. Reads count bytes without checking their content, so a script moves on after any input
 * of the right length. A failed read, send or pause returns at once and leaves the closing to
 * FakeServer; a completed exchange ends in Finish.
 */
#include "testing/fakerawcameras.h"

#include <cstdio>

namespace vdl::testing {

namespace {

constexpr auto kReadTimeout = std::chrono::milliseconds(10000);

void Finish(FakeConnection& c, const RawCameraOptions& o) {
    if (o.stall_after_pictures) {
        c.WaitForPeerClose(std::chrono::milliseconds(60000));
    } else {
        c.Close();
    }
}

}  // namespace

std::string ImgHdrPicture(std::string_view jpeg, std::string_view length_field) {
    std::string h = "IMG_HDR";
    h += std::string(17, '\x11');
    if (length_field.empty()) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08zu", jpeg.size());
        h += digits;
    } else {
        h += length_field;
    }
    // 7 + 17 + 8 digits already make 32 bytes; a replacement length field of another size is
    // padded with spaces or cut, so the picture still starts at offset 32.
    h.resize(32, ' ');
    h += jpeg;
    return h;
}

std::string CtrlMessage(char code, std::string_view values) {
    std::string m = "CTRL";
    m += code;
    m += static_cast<char>(values.size());
    m += values;
    m += '\xFF';
    return m;
}

std::string CtrlNoticeR() {
    return CtrlMessage('R', std::string(7, '\x07'));
}

std::string CtrlStart() {
    return CtrlMessage('[', std::string(1, '\x01'));
}

std::string FrmeHeader(std::uint32_t length) {
    std::string h = "FRME";
    h += std::string("\x01\x02\x03\x04", 4);
    h += '\x00';
    // Lowest byte first: 1000 (0x3E8) becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) h += static_cast<char>((length >> (8 * i)) & 0xFF);
    return h;
}

std::string FrmePicture(std::string_view jpeg) {
    return FrmeHeader(static_cast<std::uint32_t>(jpeg.size())) + std::string(jpeg);
}

std::string LengthReply(std::string_view jpeg) {
    std::string r;
    // Highest byte first, unlike FrmeHeader: 1000 becomes 03 E8. Two bytes can express at most
    // 65535.
    r += static_cast<char>((jpeg.size() >> 8) & 0xFF);
    r += static_cast<char>(jpeg.size() & 0xFF);
    r += "\x7E\x7E";
    r += jpeg;
    return r;
}

FakeServer::Script ImgHdrCameraScript(RawCameraOptions o) {
    return [o](FakeConnection& c) {
        if (!c.Send("0121")) return;
        if (!c.ReadExactly(48, kReadTimeout)) return;
        // Alone in its segment: the station takes the answer only as a chunk of its own.
        if (!c.Pause(std::chrono::milliseconds(20)) || !c.Send("0301")) return;
        for (const auto& p : o.pictures) {
            if (!c.ReadExactly(4, kReadTimeout)) return;
            if (!c.Send(ImgHdrPicture(p), o.piece)) return;
        }
        Finish(c, o);
    };
}

FakeServer::Script CtrlCameraScript(RawCameraOptions o) {
    return [o](FakeConnection& c) {
        if (!c.ReadExactly(27, kReadTimeout)) return;
        for (const char q : {'V', 'W', 'P', 'X'}) {
            if (!c.Send(CtrlMessage(q, "\x01"))) return;
            if (!c.ReadExactly(8, kReadTimeout)) return;
        }
        if (!c.Send(CtrlMessage('S', "\x05")) || !c.Pause(std::chrono::milliseconds(20))) return;
        std::string stream = CtrlNoticeR();
        if (!c.Send(stream) || !c.Pause(std::chrono::milliseconds(20))) return;
        stream = CtrlStart();
        // Everything goes into one string, so o.piece cuts across message borders and one piece
        // may end a picture and begin the next message.
        for (const auto& p : o.pictures) stream += FrmePicture(p) + CtrlMessage('S', "\x05");
        // The next picture's start completes the last one.
        stream += FrmeHeader(1000) + "\xFF\xD8\xFF";
        if (!c.Send(stream, o.piece)) return;
        Finish(c, o);
    };
}

FakeServer::Script LengthCameraScript(RawCameraOptions o) {
    return [o](FakeConnection& c) {
        for (const auto& p : o.pictures) {
            if (!c.ReadExactly(5, kReadTimeout)) return;
            if (!c.Send(LengthReply(p), o.piece)) return;
        }
        // Takes one more request after the last picture, so the close or stall comes in place of a
        // reply.
        if (!c.ReadExactly(5, kReadTimeout)) return;
        Finish(c, o);
    };
}

}  // namespace vdl::testing
