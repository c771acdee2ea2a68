#pragma once
// The drivers of the Vivotek control (types 6, 7, 10, 18 with control modes 1, 2, 3, 5; type
// 20 with mode 6) and the ACTi control (type 11). Both set the control's properties in the
// order the control expects, connect it, and turn each new picture it announces into a frame
// of the bitmap road until the watchdog gives the connection up, the thread is stopped or the
// camera stops. A picture the control has decoded in memory takes the bitmap road as it is;
// only a control without one hands its picture over as a BMP file. Component failures end the
// driver quietly; the attempt reconnects.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/maker/makerhost.h"
#include "engine/maker/tnvunifiedcontrol.h"
#include "engine/maker/tvitaminctrl.h"

namespace vdl::engine {
class twebcamsettings;
}

namespace vdl::engine::maker {

// The ACTi picture buffer: made once per connection.
inline constexpr std::size_t kUnifiedBufferSize = 24000000;

struct ControlAddress {
    std::string host;
    std::int32_t port = 80;
};
// Host before the first ":"; the digits after it are the HTTP port, 80 when there is no ":"
// or they are no integer.
ControlAddress ParseControlAddress(const std::string& address);

// The control mode of a Vivotek type: 6 gives 1, 7 gives 2, 10 gives 3, 18 gives 5, 20 gives
// 6; 0 for any other type.
std::int32_t VitaminControlMode(std::int32_t type);

void ConfigureVitaminControl(VitaminControl& control, const twebcamsettings& settings,
                             std::int32_t mode);
void ConfigureUnifiedControl(UnifiedControl& control, const twebcamsettings& settings);

// RunVitaminControl and RunVitaminControlMode6 (mode 6).
void RunVitaminControl(MakerHost& host, VitaminControl& control, std::int32_t mode);
void RunUnifiedControl(MakerHost& host, UnifiedControl& control);

// The Vivotek picture's BMP file: the bytes of the array from index 100 on; empty when the
// array has no more than that.
std::vector<std::uint8_t> VitaminBitmap(const std::vector<std::uint8_t>& image_data);

// One ACTi picture as a "BM" file, fetched under lock (one fetch at a time over all cameras)
// into buffer; empty when the control had none or it is no whole picture.
std::vector<std::uint8_t> FetchUnifiedFrame(UnifiedControl& control, std::span<std::uint8_t> buffer,
                                            std::mutex& lock);

}  // namespace vdl::engine::maker
