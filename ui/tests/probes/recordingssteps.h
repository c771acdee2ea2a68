#pragma once
// The steps the probes' drivers take in the main window's tab "Tallenteet", with the mouse as
// the operator would. Each returns whether it got done; a driver calls it again on its next
// tick until it is.
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "ui/browser/recordingstab.h"
#include "ui/tsupamain.h"

namespace vdl::ui::probes {

inline RecordingsTab* RecordingsPage(Tsupamain& window) {
    return window.findChild<RecordingsTab*>(QStringLiteral("TabSheet12"));
}

// Once stage two has loaded the cameras: "Tallenteet" opened with a click on its tab.
inline bool OpenRecordingsTab(Tsupamain& window) {
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    auto* tab = RecordingsPage(window);
    auto* manager = window.station().WebcamManager();
    if (!pages || !tab || !manager || manager->Count() == 0) return false;
    const int i = pages->indexOf(tab);
    if (i < 0) return false;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
    return pages->currentIndex() == i;
}

// Once the camera's recording is listed: a double click on it, posted (the player's loop runs
// inside it, and the driver's ticks with it).
inline bool PlayFirstRecording(Tsupamain& window) {
    auto* browser = window.station().DiskThumbManager();
    auto* tab = RecordingsPage(window);
    if (!tab || !browser || browser->Count() < 1) return false;
    QTimer::singleShot(0, &window, [tab] {
        QTest::mouseDClick(tab->Grid().viewport(), Qt::LeftButton, {},
                           tab->Grid().CellRect(1).center());
    });
    return true;
}

}  // namespace vdl::ui::probes
