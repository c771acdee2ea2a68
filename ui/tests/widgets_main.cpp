// The user-interface tests need widgets, so they run with a QApplication (on the offscreen
// platform) instead of the shared kit's QGuiApplication; the gtest thread is the main thread.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/thread/mainthread.h"

int main(int argc, char** argv) {
    // A test that needs other screens runs this program again with offscreen settings of its
    // own ("offscreen:configfile=...").
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    vdl::platform::MainThread::Init();
    return RUN_ALL_TESTS();
}
