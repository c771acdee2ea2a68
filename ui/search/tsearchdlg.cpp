/*
 * Searches recordings by time and draws how much was recorded along a time line. A search first
 * marks the columns of the candidate files, then starts a worker whose counts are added to the
 * window and drawn file by file. Each stop raises generation_, and the worker's callbacks carry
 * the number they started with, so late ones are dropped. The picture box points into the graph
 * machine's image and must be cleared before that machine goes. A press on the picture stores a
 * time, which the viewer and end-point commands use.
 */
#include "ui/search/tsearchdlg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>

#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QTime>
#include <QVBoxLayout>

#include "platform/datetime.h"
#include "recordings/format/stamps.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

using vdl::rec::EndPoint;
using vdl::rec::SearchScale;

constexpr int kPictureWidth = 684;
constexpr int kPictureHeight = 120;

// Encodes midnight of the date, so the value is a whole day number; rounding keeps a tiny
// floating-point error from cutting it to the day before.
std::int32_t DayNumber(const QDate& date) {
    return static_cast<std::int32_t>(std::lround(vdl::platform::EncodeDateTime(
        {date.year(), date.month(), date.day(), 0, 0, 0, 0})));
}

// The inverse of DayNumber, used to put a computed end point back into the date picker.
QDate DateOf(std::int32_t day) {
    const auto t = vdl::platform::DecodeDateTime(day);
    return QDate(t.year, t.month, t.day);
}

// The unsigned char parameter matters: tolower is undefined for negative values, which bytes above
// 127 are where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

Tsearchdlg::Tsearchdlg(const vdl::rec::RecordingBrowser& browser, Prompter& prompter,
                       PlayAtHook play, QWidget* parent)
    : QDialog(parent), browser_(browser), prompter_(prompter), play_(std::move(play)) {
    setWindowTitle("Etsi ajan suhteen");
    setObjectName("Tsearchdlg");

    auto* scales = new QGroupBox("Näytä aikajana", this);
    RadioButton1_ = new QRadioButton("Tunti", scales);
    RadioButton2_ = new QRadioButton("Päivä", scales);
    RadioButton3_ = new QRadioButton("Viikko", scales);
    RadioButton1_->setObjectName("RadioButton1");
    RadioButton2_->setObjectName("RadioButton2");
    RadioButton3_->setObjectName("RadioButton3");
    RadioButton3_->setChecked(true);
    auto* scale_row = new QHBoxLayout(scales);
    scale_row->addWidget(RadioButton1_);
    scale_row->addWidget(RadioButton2_);
    scale_row->addWidget(RadioButton3_);

    DatePicker_ = new QDateEdit(this);
    DatePicker_->setObjectName("DatePicker");
    DatePicker_->setCalendarPopup(true);
    DatePicker_->setDisplayFormat("d.M.yyyy");
    TimePicker_ = new QTimeEdit(this);
    TimePicker_->setObjectName("TimePicker");
    TimePicker_->setDisplayFormat("HH:mm");
    Button2_ = new QPushButton("Etsi", this);
    Button2_->setObjectName("Button2");
    Button1_ = new QPushButton("Sulje", this);
    Button1_->setObjectName("Button1");
    auto* end_row = new QHBoxLayout;
    end_row->addWidget(scales);
    end_row->addWidget(new QLabel("Päätepiste:", this));
    end_row->addWidget(DatePicker_);
    end_row->addWidget(TimePicker_);
    end_row->addWidget(Button2_);
    end_row->addStretch();

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Sunken);
    Image1_ = new SearchPicture(kPictureWidth, kPictureHeight, bevel);
    auto* bevel_layout = new QVBoxLayout(bevel);
    bevel_layout->setContentsMargins(2, 2, 2, 2);
    bevel_layout->addWidget(Image1_);
    popup_ = new QMenu(this);
    QAction* open = popup_->addAction("Avaa katseluohjelmaan");
    open->setObjectName("Openinviewer1");
    QAction* set_end = popup_->addAction("Aseta päätepiste tähän");
    set_end->setObjectName("Setendpoint1");

    SpeedButton1_ = new QToolButton(this);
    SpeedButton1_->setObjectName("SpeedButton1");
    SpeedButton1_->setText("<");
    SpeedButton1_->setToolTip("Edellinen");
    SpeedButton2_ = new QToolButton(this);
    SpeedButton2_->setObjectName("SpeedButton2");
    SpeedButton2_->setText(">");
    SpeedButton2_->setToolTip("Seuraava");
    pb_ = new QProgressBar(this);
    pb_->setObjectName("pb");
    pb_->setRange(0, 100);
    pb_->setValue(0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SpeedButton1_);
    bottom->addWidget(SpeedButton2_);
    bottom->addWidget(pb_, 1);
    bottom->addWidget(Button1_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(end_row);
    layout->addWidget(bevel);
    layout->addLayout(bottom);

    // The current hour of today.
    const auto now = vdl::platform::ToLocal(std::chrono::system_clock::now());
    // Set before the signals are connected, so the constructor doesn't run the change handler.
    DatePicker_->setDate(QDate(now.year, now.month, now.day));
    TimePicker_->setTime(QTime(now.hour, 0));

    connect(TimePicker_, &QTimeEdit::timeChanged, this, [this] { TimePickerChange(); });
    connect(Button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1_, &QPushButton::clicked, this, [this] { reject(); });
    connect(SpeedButton1_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2_, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(open, &QAction::triggered, this, [this] { Openinviewer1Click(); });
    connect(set_end, &QAction::triggered, this, [this] { Setendpoint1Click(); });
    Image1_->Pressed = [this](QPoint at) { Image1MouseDown(at); };
    Image1_->DoubleClicked = [this] { Openinviewer1Click(); };
    // The press that opens the menu has already gone through Pressed, so the menu commands work on
    // the time under the cursor.
    Image1_->MenuRequested = [this](QPoint global) { popup_->popup(global); };
    // Stepping becomes available only when a search has run to its end.
    SpeedButton1_->setEnabled(false);
    SpeedButton2_->setEnabled(false);
}

// Runs while the child widgets and members still exist, as the stop clears the picture box and the
// worker's callbacks use this object.
Tsearchdlg::~Tsearchdlg() { StopSearch(); }

SearchScale Tsearchdlg::Scale() const {
    if (RadioButton1_->isChecked()) return SearchScale::Hour;
    if (RadioButton2_->isChecked()) return SearchScale::Day;
    return SearchScale::Week;
}

void Tsearchdlg::Execute() {
    // Each opening starts without the previous picture, which done leaves in place.
    StopSearch();
    SpeedButton1_->setEnabled(false);
    SpeedButton2_->setEnabled(false);
    RunModal(*this);
}

void Tsearchdlg::done(int result) {
    // "Sulje" (or Escape) stops a count still running; the picture stays until the next
    // opening.
    StopCount();
    QDialog::done(result);
}

void Tsearchdlg::TimePickerChange() {
    const QTime t = TimePicker_->time();
    // An end point is a whole hour: 14:35 becomes 14:00. setTime fires timeChanged and enters this
    // method again, but the minute is then 0 and the second pass does nothing.
    if (t.minute() != 0 || t.second() != 0) TimePicker_->setTime(QTime(t.hour(), 0));
}

EndPoint Tsearchdlg::CurrentEndPoint() const {
    return {DayNumber(DatePicker_->date()), TimePicker_->time().hour()};
}

void Tsearchdlg::SetEndPoint(EndPoint point) {
    DatePicker_->setDate(DateOf(point.date));
    // The hour alone is set, so the change handler has nothing to round.
    TimePicker_->setTime(QTime(point.hour, 0));
}

void Tsearchdlg::StopCount() {
    // Raised before the worker is released, so a callback arriving during or after the release no
    // longer matches and is ignored. With no count running, the whole method is harmless.
    ++generation_;
    scan_.reset();
    counting_ = false;
    unsetCursor();
}

void Tsearchdlg::StopSearch() {
    StopCount();
    // Must come before graph_.reset(): the box keeps a bare pointer to the machine's image and
    // would otherwise paint from freed memory.
    Image1_->Show(nullptr);
    graph_.reset();
}

void Tsearchdlg::Button2Click() {
    StopSearch();
    pb_->setValue(0);
    setCursor(Qt::WaitCursor);
    // Copied after StopSearch, which has just raised it; a copy taken earlier would make this
    // search ignore its own callbacks.
    const int generation = generation_;
    // The callback receives the machine's own image, so the pointer given to the box holds only as
    // long as graph_ does.
    graph_ = std::make_unique<vdl::rec::tgraphmachine>(
        Scale(), kPictureWidth, kPictureHeight,
        [this](const QImage& picture) { Image1_->Show(&picture); });
    TimePickerChange();
    // The window fixes the time span, its end and the column counts for this search. Later clicks
    // and counts use it, even if the pickers or scale buttons have changed since.
    window_ = vdl::rec::MakeSearchWindow(Scale(), CurrentEndPoint());
    graph_->DrawTimeAxis(window_.end);
    graph_->Publish();

    // Marks are drawn for the whole candidate list before counting starts, so the user sees at
    // once where recordings lie.
    auto files = vdl::rec::SearchCandidates(window_, browser_.ListedFiles());
    for (const auto& file : files) {
        const auto marks = vdl::rec::MarkColumns(window_, file.start);
        // The last column is included, and a range whose last lies below its first draws nothing.
        for (auto c = marks.first; c <= marks.last; ++c)
            graph_->DrawBar(false, vdl::rec::kSearchMarkColour, c, 0);
    }
    // Drawn again after the marks so that the axis lies on top of them.
    graph_->DrawTimeAxis(window_.end);
    graph_->Publish();

    vdl::rec::SearchScan::Hooks hooks;
    hooks.file_counted = [this, generation](const vdl::rec::SearchCounts& counts) {
        if (generation == generation_) AddFileCounts(counts);
    };
    hooks.progress = [this, generation] {
        // Shows activity, not a percentage: the bar climbs by one per call and goes from 100 back
        // to 0.
        if (generation == generation_) pb_->setValue(pb_->value() >= 100 ? 0 : pb_->value() + 1);
    };
    hooks.failed = [this, generation](const std::string& message) {
        if (generation != generation_) return;
        prompter_.ShowMessage(message, MessageKind::Error);
    };
    // The hooks must be complete here, as they are moved into the worker together with the file
    // list.
    scan_ = vdl::platform::MakeOwnedThread<vdl::rec::SearchScan>(std::move(files), window_,
                                                                 std::move(hooks));
    scan_->OnTerminate = [this, generation] { SearchEnded(generation); };
    counting_ = true;
    // Comes last, so the end callback and counting_ are set before the worker begins.
    scan_->Resume();
}

void Tsearchdlg::AddFileCounts(const vdl::rec::SearchCounts& counts) {
    // Counts add up over files, so two files giving 30 and 20 in one column make 50. The window
    // must have at least as many columns as the counts passed in.
    for (std::size_t c = 0; c < counts.size(); ++c) window_.counts[c] += counts[c];
    DrawFrameBars();
    // graph_ needs no null check here: StopSearch, which drops it, also raises the generation that
    // the hook has just compared.
    graph_->DrawTimeAxis(window_.end);
    graph_->Publish();
}

void Tsearchdlg::DrawFrameBars() {
    // Redraws every column from the running totals, not just those the last file touched. DrawBar
    // numbers columns from 1 and counts from 0, so counts[0] goes to column 1. Empty columns are
    // skipped and keep their mark.
    for (int c = 0; c < window_.Columns(); ++c) {
        const int height = vdl::rec::FrameBarHeight(window_.counts[static_cast<std::size_t>(c)]);
        if (height > 0) graph_->DrawBar(true, vdl::rec::kSearchBarColour, c + 1, height);
    }
}

void Tsearchdlg::SearchEnded(int generation) {
    // A count released by a new search or the close ends here too: only the current one
    // finishes the window.
    if (generation != generation_) return;
    if (graph_) {
        graph_->DrawTimeAxis(window_.end);
        graph_->Publish();
    }
    SpeedButton1_->setEnabled(true);
    SpeedButton2_->setEnabled(true);
    // The wait cursor set by Button2Click ends here on a normal finish; StopCount does the same
    // for a stopped one.
    unsetCursor();
    counting_ = false;
    // The worker is still inside this hand-off: it is joined once the hand-off is over.
    QMetaObject::invokeMethod(
        this, [this, generation] {
            if (generation == generation_) scan_.reset();
        },
        Qt::QueuedConnection);
}

void Tsearchdlg::Step(int direction) {
    // The step goes through the pickers, because Button2Click reads the end point from them; they
    // then show the point being searched.
    SetEndPoint(vdl::rec::StepEndPoint(Scale(), CurrentEndPoint(), direction));
    Button2Click();
}

void Tsearchdlg::Image1MouseDown(QPoint at) {
    // A press that gives no time leaves the previous clicked_ in place.
    if (auto t = vdl::rec::ClickedTime(window_, at.x(), Image1_->width())) clicked_ = *t;
}

void Tsearchdlg::Openinviewer1Click() {
    // The wanted file is found by name: the stamp of the clicked hour plus the extension. Both
    // sides are lowered, so a file ending in .MJPG matches too.
    const std::string wanted = Lower(vdl::rec::HourFileStamp(clicked_) + ".mjpg");
    for (const auto& path : browser_.ListedFiles()) {
        if (Lower(std::filesystem::path(path).filename().string()) != wanted) continue;
        if (play_) play_(path, clicked_);
        // Stops at the first match, so a second file of the same name in another folder isn't
        // played. With no match nothing happens.
        return;
    }
}

void Tsearchdlg::Setendpoint1Click() {
    // Only the pickers change; the picture stays until the next search.
    SetEndPoint(vdl::rec::EndPointOf(clicked_));
}

}  // namespace vdl::ui
