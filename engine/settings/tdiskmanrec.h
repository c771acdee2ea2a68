#pragma once
// DISKMAN: thumbnail size of the camera grid and the tray icon switch (328 bytes). Its other
// bytes belong to settings nothing reads any more; they are kept as they were.
#include <cstdint>

#include "platform/record.h"

namespace vdl::engine {

class tdiskmanrec : public vdl::platform::Record<328> {
  public:
    // 160 x 120 thumbnails, tray icon on, and the values the old fields always carried.
    static tdiskmanrec Defaults();

    std::int32_t ThumbWidth() const { return I32(260); }
    void SetThumbWidth(std::int32_t v) { SetI32(260, v); }
    std::int32_t ThumbHeight() const { return I32(268); }
    void SetThumbHeight(std::int32_t v) { SetI32(268, v); }
    bool TrayIcon() const { return U8(324) == 1; }
    void SetTrayIcon(bool v) { SetFlag(324, v); }
    // Set to 1 each time the preferences are opened and written with the record at close; no
    // code reads it, older stations did.
    std::uint8_t PreferencesOpened() const { return U8(267); }
    void SetPreferencesOpened() { SetU8(267, 1); }
};
static_assert(sizeof(tdiskmanrec) == 328);

}  // namespace vdl::engine
