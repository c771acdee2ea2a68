#pragma once
// One picture per request: still-picture cameras (any connection type whose source is still
// pictures), the port-mode preview, and picture files named by a "file:\\" address.
#include <string_view>

#include "engine/http/driverhost.h"

namespace vdl::engine::http {

// The still-picture driver: a picture file once, else the picture loop at the record's
// Refresh interval. Returns when terminated or when a request failed.
void FetchImageUrl(DriverHost& host);
// The port-mode preview: the picture loop at the port-mode interval, without analysis.
void FetchPortModeImages(DriverHost& host);
// Reads the picture file the snapshot address names and shows it once.
void FetchLocalFile(DriverHost& host);

// The transfer handler of a picture request.
void ImageTransfer(DriverHost& host, std::string_view chunk);

// True when the address names a picture file ("file:\\" in any case).
bool IsFileAddress(std::string_view url);

}  // namespace vdl::engine::http
