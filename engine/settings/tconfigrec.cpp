#include "engine/settings/tconfigrec.h"

namespace vdl::engine {

tconfigrec tconfigrec::Defaults() {
    tconfigrec r;
    r.SetThumbnailPanelWidth(222);
    r.SetU8(265, 1);  // reserved, always 1 in a fresh record
    r.SetUseProxy(true);
    r.SetMonoThumbnails('N');
    r.SetProxyPort(8080);
    // Bytes 272..311 hold a font description nothing reads any more; the fresh record
    // carries its name and one byte of it so a rewritten record keeps the old bytes.
    r.SetRawText(272, 31, "MS Sans Serif");
    r.SetU8(309, 128);
    r.SetNoAutoTune(1);
    r.SetWindowWidth(640);
    r.SetWindowHeight(480);
    return r;
}

}  // namespace vdl::engine
