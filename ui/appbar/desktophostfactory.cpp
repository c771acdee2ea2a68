/*
 * Tries the X11 host first and falls back to the plain widget host when Create gives none.
 */
#include "ui/appbar/desktophostfactory.h"

#include "ui/appbar/widgetdesktophost.h"
#include "ui/appbar/x11desktophost.h"

namespace vdl::ui {

std::unique_ptr<IDesktopHost> MakeDesktopHost(QWidget& window) {
    if (auto x11 = X11DesktopHost::Create(window)) return x11;
    return std::make_unique<WidgetDesktopHost>(window);
}

}  // namespace vdl::ui
