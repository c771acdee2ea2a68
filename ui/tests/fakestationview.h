/*
 * Stands in for the station window so that the logic behind it can run without one. Busy signs,
 * pumps and some other calls go as short words into one shared list, so a test can check their
 * order, while others keep, for example, the latest value or a count. Two hooks let a test act
 * from inside a call, and some fields are set by the test for the logic to read back.
 */
#pragma once
// A StationView that records what the logic asked of the window.
#include <functional>
#include <string>
#include <vector>

#include "ui/stationview.h"

namespace vdl::ui::testkit {

class FakeStationView : public StationView {
  public:
    void SetHourglass(bool on) override { calls.push_back(on ? "hourglass" : "cursor"); }
    void ShowWaitWindow(bool on) override { calls.push_back(on ? "wait-show" : "wait-hide"); }
    void PumpMessages() override {
        // Logged before the hook runs, so whatever the hook causes comes after this word in the
        // list.
        calls.push_back("pump");
        if (on_pump) on_pump();
    }
    void RefreshStatus() override { ++status_refreshes; }
    void RefreshGrids() override { ++grid_refreshes; }
    void ClearLiveView() override { calls.push_back("clear-live-view"); }
    void StartResizeTimer() override { calls.push_back("resize-timer"); }
    void ShowLogOffControls(bool visible) override { logoff_visible = visible; }
    void ShowCameraBusy(bool busy) override { camera_busy = busy; }
    void SelectCamera(int number) override {
        // The hook runs while selected still holds the previous number.
        if (on_select) on_select(number);
        selected = number;
    }
    void CameraListLoaded(int count) override { loaded_count = count; }
    bool SchedulerOn() const override { return scheduler_on; }
    void OpenAddress(const std::string& url) override { opened.push_back(url); }
    void Minimise() override { calls.push_back("minimise"); }
    void SetOfpsText(const std::string& text) override { ofps = text; }
    void SetOfpsChecked(bool checked) override { ofps_checked = checked; }
    void ApplyPlacement(const WindowPlacement& p) override { placement = p; }
    // Gives back what ApplyPlacement stored last or what the test put there itself.
    WindowPlacement CurrentPlacement() const override { return placement; }
    void ShowCameraFolder(const std::string& text) override { folder_text = text; }
    void SetCaption(const std::string& c) override { caption = c; }
    void SetThumbnailCellSize(int w, int h) override { cell = {w, h}; }
    void ApplyHiddenPanels(bool, bool, bool) override {}
    int MeasureColourDepth() const override { return 24; }
    void FrameArrived(const vdl::engine::CameraFrame&) override { ++frames; }
    void CameraStateChanged(int, int) override {}
    void ManagerCreated(vdl::engine::twebcammanager&) override { calls.push_back("manager"); }

    std::vector<std::string> calls;
    std::vector<std::string> opened;
    std::function<void(int)> on_select;
    // Runs inside every pump, as the window's events would.
    std::function<void()> on_pump;
    WindowPlacement placement;
    std::pair<int, int> cell{0, 0};
    std::string ofps, folder_text, caption;
    // loaded_count starts at -1, so a list loaded with 0 cameras can be told from one that was
    // never loaded.
    int status_refreshes = 0, grid_refreshes = 0, selected = 0, loaded_count = -1, frames = 0;
    bool logoff_visible = false, camera_busy = false, scheduler_on = false, ofps_checked = false;
};

}  // namespace vdl::ui::testkit
