#pragma once
// How a key text of a camera model becomes an HTTP request to the camera, and the paths of
// click-to-centre.
//
// A key text is one of
//   a path relative to the camera      "http://" + Address (cut to 134 characters) + "/" + text
//   an absolute address                text beginning with "http:" (any case), used as it is
//   "POST%20<path>%20<body>"           a POST of body to the camera's address + "/" + path
// and a pan-tilt-zoom key may join two such keys with "@": a move and its stop.
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

struct PtzRequest {
    bool post = false;
    // The address is on the camera (relative key or POST): only then does the camera's own
    // login go with it.
    bool relative = true;
    std::string url;
    std::string body;
};

// True for the POST form (the text begins with "POST", as the camera models write it).
bool IsPostKey(std::string_view text);

// The request for a key text that has had its tokens substituted.
PtzRequest BuildPtzRequest(std::string_view camera_address, std::string_view text);

// A pan-tilt-zoom key split at its first "@" into the keys sent one after the other. A POST key
// and a key without "@" stay whole.
std::vector<std::string> SplitPtzKey(std::string_view text);

// What an error of a key shows: the POST form shows its body, any other its text.
std::string ShownKeyText(std::string_view text);

// The path of a click at (x, y) on a picture control of w x h for the camera's click family
// (1..5), turned when the camera's picture is turned. Empty for any other family and for a
// control of width or height 0 (nothing is sent then).
std::string ClickToCentrePath(int family, int x, int y, int w, int h, bool turn,
                              std::string_view model_name_lower);

}  // namespace vdl::engine
