#pragma once
// The desktop host for a bar window: docking on an X server, floating elsewhere.
#include <functional>
#include <memory>

#include "ui/appbar/idesktophost.h"

class QWidget;

namespace vdl::ui {

std::unique_ptr<IDesktopHost> MakeDesktopHost(QWidget& window);

// Makes the host of a bar window; an empty one means MakeDesktopHost.
using DesktopHostFactory = std::function<std::unique_ptr<IDesktopHost>(QWidget& window)>;

}  // namespace vdl::ui
