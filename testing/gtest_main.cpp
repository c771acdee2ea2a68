// Test programs run with a QGuiApplication on the offscreen platform, so painting, fonts and
// images work without a display; the gtest thread is the station's main thread.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/thread/mainthread.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    vdl::platform::MainThread::Init();
    return RUN_ALL_TESTS();
}
