#include "engine/settings/tdiskmanrec.h"

namespace vdl::engine {

tdiskmanrec tdiskmanrec::Defaults() {
    tdiskmanrec r;
    // Fields of the old disk manager: nothing reads them, but a fresh record carries them so
    // a record written whole looks like one the station always wrote.
    r.SetRawText(1, 254, ".");
    r.SetU8(264, 1);
    r.SetU8(266, 1);
    r.SetF64(272, 0.03);
    r.SetU8(280, 1);
    r.SetRawText(282, 31, "Arial");
    r.SetU8(323, 254);
    r.SetThumbWidth(160);
    r.SetThumbHeight(120);
    r.SetTrayIcon(true);
    return r;
}

}  // namespace vdl::engine
