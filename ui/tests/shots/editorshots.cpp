// Shows one of the picture editors or the tripwire chart with known content, for the
// screenshot tests under a virtual X server; runs until it is killed. The argument names the
// window: "mask" (a grey picture with a masked square in red), "tripwire" (a grey picture with
// one red line across it) or "tripanal" (two cameras' crossings as green and blue bars).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "alarms/tripanalysis/tripreport.h"
#include "analysis/tripwire/ttripcounter.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "ui/editors/tmaskedit.h"
#include "ui/editors/ttripedit.h"
#include "ui/qtprompter.h"
#include "ui/tests/shots/paintreport.h"
#include "ui/tripanalysis/ttripanal.h"

namespace {

namespace fs = std::filesystem;

// A camera folder holding a plain grey last picture, and its data folder.
fs::path GreyCamera() {
    const fs::path folder = fs::temp_directory_path() / ("vdl-shot-" + std::to_string(getpid()));
    fs::create_directories(folder);
    QImage grey(320, 240, QImage::Format_BGR888);
    grey.fill(QColor(128, 128, 128));
    vdl::platform::AtomicReplace(folder / "lastpic.jpg", vdl::platform::EncodeJpeg(grey, 95));
    return folder;
}

// A left-button drag on the window's picture control, as the mouse would make it.
void Drag(QWidget& form, QPoint from, QPoint to) {
    auto* image = form.findChild<QWidget*>("Image1");
    if (!image) return;
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(image->mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(image, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) send(QEvent::MouseMove, from + (to - from) * i / 8, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

double At(int h, int m) { return vdl::platform::EncodeDateTime({2025, 3, 7, h, m, 0}); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdl::ui::testkit::PaintReport paints;
    const std::string which = argc > 1 ? argv[1] : "";
    vdl::ui::QtPrompter prompter;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<vdl::alarms::TripAnalysis> analysis;
    if (which == "mask") {
        const fs::path folder = GreyCamera();
        auto form = std::make_unique<vdl::ui::Tmaskedit>(prompter);
        if (!form->Open(folder.string(), folder.string(), false)) return 1;
        // Brush 32 dragged across the middle: a 64 x 32 masked block.
        form->ToolButton1Click(4);
        Drag(*form, {144, 120}, {176, 120});
        window = std::move(form);
    } else if (which == "tripwire") {
        const fs::path folder = GreyCamera();
        auto form = std::make_unique<vdl::ui::Ttripedit>(prompter);
        if (!form->Open(folder.string(), folder.string(), false)) return 1;
        Drag(*form, {20, 120}, {300, 120});
        window = std::move(form);
    } else if (which == "tripanal") {
        using vdl::analysis::kTripCrossing;
        std::vector<vdl::alarms::TripSeries> series(2);
        series[0].camera = "Portti";
        for (int m = 0; m < 60; m += 3) series[0].events.push_back({At(10, m), kTripCrossing});
        series[1].camera = "Piha";
        for (int m = 0; m < 60; m += 6) series[1].events.push_back({At(11, m), kTripCrossing});
        analysis = std::make_unique<vdl::alarms::TripAnalysis>(std::move(series), At(10, 0),
                                                               At(12, 0));
        auto form = std::make_unique<vdl::ui::Ttripanal>(prompter);
        form->Fill(*analysis);
        window = std::move(form);
    } else {
        return 2;
    }
    window->move(0, 0);
    window->show();
    return app.exec();
}
