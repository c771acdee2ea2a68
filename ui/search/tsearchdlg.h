#pragma once
// "Etsi ajan suhteen": where the recordings of the browser's folder lie in an hour, a day or a
// week ending at a chosen point, and how many frames each stretch of it holds. The frames are
// counted on a worker (SearchScan); the window stays usable and "Sulje" or a new search stops
// the count. A click picks a moment; a double click plays its hour file from that moment.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDateEdit>
#include <QDialog>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include "platform/thread/td5thread.h"
#include "recordings/recordingbrowser.h"
#include "recordings/search/searchscan.h"
#include "recordings/search/searchwindow.h"
#include "recordings/search/tgraphmachine.h"
#include "ui/prompter.h"
#include "ui/search/searchpicture.h"

namespace vdl::ui {

class Tsearchdlg final : public QDialog {
    Q_OBJECT

  public:
    // The browser whose current listing is searched; plays a file from a moment.
    using PlayAtHook = std::function<void(const std::string& path, double start_time)>;
    Tsearchdlg(const vdl::rec::RecordingBrowser& browser, Prompter& prompter, PlayAtHook play,
               QWidget* parent = nullptr);
    ~Tsearchdlg() override;

    // Frees the last search, clears the picture and shows the window modally.
    void Execute();

    // Handlers.
    void Button2Click();
    void SpeedButton1Click() { Step(-1); }
    void SpeedButton2Click() { Step(+1); }
    void Image1MouseDown(QPoint at);
    void Openinviewer1Click();
    void Setendpoint1Click();
    void TimePickerChange();

    // For tests and the owner: whether a count runs, the current search, the picked moment.
    bool Counting() const { return counting_; }
    const vdl::rec::tgraphmachine* Graph() const { return graph_.get(); }
    const vdl::rec::SearchWindow& Window() const { return window_; }
    double ClickedTime() const { return clicked_; }
    vdl::rec::SearchScale Scale() const;

    QRadioButton& RadioButton1() { return *RadioButton1_; }
    QRadioButton& RadioButton2() { return *RadioButton2_; }
    QRadioButton& RadioButton3() { return *RadioButton3_; }
    QDateEdit& DatePicker() { return *DatePicker_; }
    QTimeEdit& TimePicker() { return *TimePicker_; }
    QToolButton& SpeedButton1() { return *SpeedButton1_; }
    QToolButton& SpeedButton2() { return *SpeedButton2_; }
    QProgressBar& pb() { return *pb_; }
    SearchPicture& Image1() { return *Image1_; }

  protected:
    void done(int result) override;

  private:
    vdl::rec::EndPoint CurrentEndPoint() const;
    void SetEndPoint(vdl::rec::EndPoint point);
    void Step(int direction);
    // Ends a running count (its late hand-offs are ignored) and restores the cursor.
    void StopCount();
    // StopCount, and frees the picture.
    void StopSearch();
    void AddFileCounts(const vdl::rec::SearchCounts& counts);
    void DrawFrameBars();
    void SearchEnded(int generation);

    const vdl::rec::RecordingBrowser& browser_;
    Prompter& prompter_;
    PlayAtHook play_;
    QRadioButton* RadioButton1_;
    QRadioButton* RadioButton2_;
    QRadioButton* RadioButton3_;
    QDateEdit* DatePicker_;
    QTimeEdit* TimePicker_;
    QPushButton* Button2_;
    QPushButton* Button1_;
    QToolButton* SpeedButton1_;
    QToolButton* SpeedButton2_;
    QProgressBar* pb_;
    SearchPicture* Image1_;
    QMenu* popup_;
    std::unique_ptr<vdl::rec::tgraphmachine> graph_;
    vdl::rec::SearchWindow window_;
    vdl::platform::OwnedThread<vdl::rec::SearchScan> scan_;
    int generation_ = 0;
    bool counting_ = false;
    double clicked_ = 0;
};

}  // namespace vdl::ui
