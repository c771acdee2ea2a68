/*
 * Builds the tray tip's text and picks the tray image from the same running count; zero and
 * negative counts both show as stopped.
 */
#include "engine/tray/traytip.h"

namespace vdl::engine {

std::string TrayTip(int running) {
    std::string tip = running > 0 ? "Vardolin : " + std::to_string(running) + "kamerat päällä"
                                  : std::string("Vardolin : Kamerat pysäytetty");
    // Cut at a character boundary of the UTF-8 text.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < tip.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes count: "ää" is four
        // bytes but two characters.
        if ((static_cast<unsigned char>(tip[i]) & 0xC0) == 0x80) continue;
        if (++chars > kTrayTipMaxChars) {
            tip.resize(i);
            break;
        }
    }
    return tip;
}

int TrayImage(int running) {
    return running > 0 ? kTrayImageRunning : kTrayImageStopped;
}

}  // namespace vdl::engine
