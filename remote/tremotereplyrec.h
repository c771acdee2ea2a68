/*
 * Builds and reads the fixed 240-byte start of a reply. SetRequest puts the 152-byte request at
 * the front, and the setters then change echoed fields or fill in what follows, from the status at
 * 152 to the payload length at 232. The order matters: a request laid in later overwrites changes
 * made to camnum, starttime, mjppercentage or maxwidth.
 */
#pragma once
// The 240-byte reply header that starts every reply: the request as handled, then the status,
// the server's names and times, the camera status and the payload length.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"
#include "remote/tremotecamerastatus.h"
#include "remote/tremoterequestrec.h"

namespace vdl::remote {

// Status codes.
inline constexpr std::int32_t RemoteStatusOk = 801;
inline constexpr std::int32_t RemoteStatusBadPassword = 802;
inline constexpr std::int32_t RemoteStatusBadCamera = 806;
inline constexpr std::int32_t RemoteStatusNoFrame = 808;
inline constexpr std::int32_t RemoteStatusUnknownCommand = 810;
inline constexpr std::int32_t RemoteStatusSecondPassword = 813;
inline constexpr std::int32_t RemoteStatusFirstPassword = 815;
inline constexpr std::int32_t RemoteStatusNoNewFrame = 817;
inline constexpr std::int32_t RemoteStatusNoPicture = 818;
inline constexpr std::int32_t RemoteStatusAddressMismatch = 820;
inline constexpr std::int32_t RemoteStatusTooManyClients = 822;
inline constexpr std::int32_t RemoteStatusFileError = 824;

// The two fixed values the HTTP form writes at +72 and +200 of every reply, so its clients
// know the reply came over HTTP.
inline constexpr double kHttpMarkerStart = 1.0;
// This takes the place of server_time, as kHttpMarkerStart takes that of starttime, so in an HTTP
// reply neither getter gives a time.
inline constexpr double kHttpMarkerServerTime = 2.0;

class tremotereplyrec : public vdl::platform::Record<240> {
  public:
    void SetRequest(const tremoterequestrec& r) { Overlay(r.Bytes()); }
    // Takes just the first 152 bytes, the size of the request record; fields changed since
    // SetRequest come back changed.
    tremoterequestrec Request() const {
        tremoterequestrec r;
        r.Overlay(std::span<const std::uint8_t>(bytes.data(), 152));
        return r;
    }
    // From here to maxwidth the offsets equal those in tremoterequestrec and must move together
    // with them, since both name the same bytes.
    std::int32_t camnum() const { return I32(64); }
    void set_camnum(std::int32_t v) { SetI32(64, v); }
    double starttime() const { return F64(72); }
    void set_starttime(double v) { SetF64(72, v); }
    std::int32_t mjppercentage() const { return I32(128); }
    void set_mjppercentage(std::int32_t v) { SetI32(128, v); }
    std::int32_t maxwidth() const { return I32(132); }
    void set_maxwidth(std::int32_t v) { SetI32(132, v); }
    std::int32_t status() const { return I32(152); }
    void set_status(std::int32_t v) { SetI32(152, v); }
    std::string servername() const { return RawText(156, 16); }
    void set_servername(std::string_view v) { SetRawText(156, 16, v); }
    std::string systemname() const { return RawText(173, 16); }
    void set_systemname(std::string_view v) { SetRawText(173, 16, v); }
    // systemname ends at 173 + 16 + 1 = 190; the times start at 192, the next multiple of eight.
    double frame_time() const { return F64(192); }
    void set_frame_time(double v) { SetF64(192, v); }
    double server_time() const { return F64(200); }
    void set_server_time(double v) { SetF64(200, v); }
    tremotecamerastatus camera_status() const {
        tremotecamerastatus s;
        s.Overlay(std::span<const std::uint8_t>(bytes.data() + 208, 18));
        return s;
    }
    // Writes bytes 208 to 225 and nothing else, as the status record is 18 bytes long.
    void set_camera_status(const tremotecamerastatus& s) {
        std::memcpy(bytes.data() + 208, s.bytes.data(), s.bytes.size());
    }
    std::int32_t payload_length() const { return I32(232); }
    void set_payload_length(std::int32_t v) { SetI32(232, v); }
};

}  // namespace vdl::remote
