#pragma once
// "Vardolin - Uuden version tarkistus": the operator's version check. Run shows the window at
// once (not modally) and starts the check on its own thread; the main thread goes on, and the
// answer fills the window when it comes. The reply is shown as plain text.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

#include "engine/version/versioncheck.h"

namespace vdl::ui {

inline constexpr const char* kCheckingText = "Etsii uudempaa versiota Vardolinista";
inline constexpr const char* kNewerText = "Uudempi versio Vardolinista on nyt saatavilla";
inline constexpr const char* kLatestText = "Sinulla on uusin versio Vardolinista";
inline constexpr const char* kCheckFailedText =
    "Uuden version tietoja ei saatu. Yritä uudelleen myöhemmin";

class Tchecknew final : public QDialog {
    Q_OBJECT

  public:
    using Outcome = vdl::engine::VersionOutcome;
    // start runs one check and calls its argument on the main thread with the outcome;
    // open_page opens the download page.
    Tchecknew(std::function<void(std::function<void(const Outcome&)>)> start,
              std::function<void()> open_page, QWidget* parent = nullptr);

    void Run();
    // The answer of the check (also for the tests).
    void ShowOutcome(const Outcome& outcome);
    bool Waiting() const { return waiting_; }

  private:
    std::function<void(std::function<void(const Outcome&)>)> start_;
    std::function<void()> open_page_;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPushButton* CloseBtn_ = nullptr;
    QPushButton* DownloadBtn_ = nullptr;
    bool waiting_ = false;
    // Outcomes of an earlier Run that come late are not this run's.
    int run_ = 0;
};

}  // namespace vdl::ui
