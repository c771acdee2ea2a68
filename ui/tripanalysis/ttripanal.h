#pragma once
// The tripwire analysis window ("Tripware Analysis"): the cameras' crossings per bin as a
// chart and a text report, which it prints, saves as text or CSV and copies as a picture.
// The counting and the texts are TripAnalysis's.
#include <memory>
#include <string>

#include <QDialog>
#include <QStringList>

#include "alarms/tripanalysis/tripreport.h"
#include "ui/prompter.h"

class QChart;
class QChartView;
class QLabel;
class QListWidget;
class QPagedPaintDevice;
class QRadioButton;
class QToolButton;

namespace vdl::ui {

// The chart's categories for the first `points` bins: each bin's label, every one its own
// category even where two labels read the same.
QStringList PointCategories(const vdl::alarms::TripAnalysis& analysis, std::size_t points);

class Ttripanal : public QDialog {
    Q_OBJECT
  public:
    explicit Ttripanal(Prompter& prompter, QWidget* parent = nullptr);
    ~Ttripanal() override;

    // Fills the window and shows it modally.
    void Analyse(vdl::alarms::TripAnalysis& analysis);
    // Fills the window without running it (Analyse and tests).
    void Fill(vdl::alarms::TripAnalysis& analysis);

    // The eight bin buttons and the four chart-style buttons.
    void RadioButton1Click();
    void SpeedButton1Click();
    void Button1Click();  // "Copy Graph to Clipboard"
    void Button2Click();  // "Print Text Report" on the default printer
    void Button3Click();  // "Save Text Report"
    void Button4Click();  // "Save Report as CSV"
    // The report as plain text on a printer or a PDF writer: an empty line, then every line.
    void PrintReport(QPagedPaintDevice& device) const;

    QChart* Chart() const { return chart_; }

  private:
    void FillChart();
    void SaveText(const char* default_name, const std::string& text);

    Prompter& prompter_;
    vdl::alarms::TripAnalysis* analysis_ = nullptr;
    QLabel* labels_[4];
    QRadioButton* bins_[8];
    QToolButton *flat_, *threed_, *bar_, *line_;
    QChart* chart_;
    QChartView* view_;
    QListWidget* ListBox1_;
};

}  // namespace vdl::ui
