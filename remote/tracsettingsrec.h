/*
 * Gives names to fixed offsets in a 1,324-byte image, so each getter and setter works on the
 * stored bytes and the layout lives in these numbers alone. From lays another object's bytes into
 * a new record, and the accessors then read or change it. The accessors check no ranges;
 * BinaryPort alone puts a default in place of a stored value.
 */
#pragma once
// RACSETTINGS: the remote-access settings (1,324 bytes), a typed view of the byte image the
// settings store reads and writes whole. Texts are raw Windows-1252 bytes, as stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::remote {

inline constexpr std::int32_t kDefaultBinaryPort = 8888;
inline constexpr std::int32_t kStartupMaxClients = 32;

class tracsettingsrec : public vdl::platform::Record<1324> {
  public:
    template <class Image>
    static tracsettingsrec From(const Image& image) {
        tracsettingsrec r;
        r.Overlay(image.Bytes());
        return r;
    }

    // Exactly 1 means on; a stored 2 or 255 reads as off.
    bool allowrac() const { return U8(0) == 1; }
    void set_allowrac(bool v) { SetFlag(0, v); }
    std::int32_t racpn() const { return I32(4); }
    void set_racpn(std::int32_t v) { SetI32(4, v); }
    // The binary server's port: a stored 0 means the default 8888.
    std::int32_t BinaryPort() const { return racpn() == 0 ? kDefaultBinaryPort : racpn(); }
    // A text takes its capacity plus one byte: 8 + 16 + 1 = 25, where racdesc starts, then 25 +
    // 255 + 1 = 281 for racservername. A larger capacity would run into the next field.
    std::string racsn() const { return RawText(8, 16); }
    void set_racsn(std::string_view v) { SetRawText(8, 16, v); }
    std::string racdesc() const { return RawText(25, 255); }
    void set_racdesc(std::string_view v) { SetRawText(25, 255, v); }
    std::string racservername() const { return RawText(281, 255); }
    void set_racservername(std::string_view v) { SetRawText(281, 255, v); }
    std::string rap() const { return RawText(537, 255); }
    void set_rap(std::string_view v) { SetRawText(537, 255, v); }
    std::string rap2() const { return RawText(793, 255); }
    void set_rap2(std::string_view v) { SetRawText(793, 255, v); }
    // rap2 ends at 793 + 255 + 1 = 1049, and the number starts at the next multiple of four.
    std::int32_t iosport() const { return I32(1052); }
    void set_iosport(std::int32_t v) { SetI32(1052, v); }
    std::int32_t racmaxclients() const { return I32(1308); }
    void set_racmaxclients(std::int32_t v) { SetI32(1308, v); }
    std::int32_t mcrows() const { return I32(1312); }
    void set_mcrows(std::int32_t v) { SetI32(1312, v); }
    std::int32_t mccols() const { return I32(1316); }
    void set_mccols(std::int32_t v) { SetI32(1316, v); }
    bool allowptz() const { return I32(1320) == 1; }
    void set_allowptz(bool v) { SetI32(1320, v ? 1 : 0); }
};

}  // namespace vdl::remote
