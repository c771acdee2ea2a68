#pragma once
// Runs Qt's event loop of the main thread for a while: the camera threads' hand-offs and the
// main thread's timers are served there.
#include <chrono>

#include <QEventLoop>
#include <QTimer>

namespace vdl::bench {

inline void RunLoopFor(std::chrono::milliseconds d) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(d.count()), &loop, [&loop] { loop.quit(); });
    loop.exec();
}

}  // namespace vdl::bench
