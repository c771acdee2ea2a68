/*
 * Builds an alarm settings record from a raw image; the span type fixes its length at 1,300 bytes.
 */
#include "alarms/manager/talarmsettingsrec.h"

namespace vdl::alarms {

talarmsettingsrec talarmsettingsrec::FromBytes(std::span<const std::uint8_t, kSize> image) {
    talarmsettingsrec rec;
    rec.Overlay(image);
    return rec;
}

}  // namespace vdl::alarms
