// The window tests need a QApplication (widgets), not the QGuiApplication of the shared test
// main; the rest is the same: the offscreen platform, and the gtest thread is the main thread.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/thread/mainthread.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    vdl::platform::MainThread::Init();
    return RUN_ALL_TESTS();
}
