/*
 * Shows crossings per bin for up to four cameras as a bar or line chart with a text list below it,
 * and exports them. Fill stores a pointer to the caller's analysis and ends in RadioButton1Click,
 * which rebins it, rewrites the list and redraws the chart; the style buttons only redraw.
 * Printing reads the list widget, while the text and CSV saves ask the analysis again. Analyse
 * drops the pointer once the modal run ends, so handlers that need the analysis test it first.
 */
#include "ui/tripanalysis/ttripanal.h"

#include <fstream>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSet>
#include <QListWidget>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "platform/error.h"
#include "platform/guard.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

// Indexed by the position of a series, for its name label and its plot alike, so the labels serve
// as the chart's legend.
const QColor kSeriesColours[4] = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0),
                                  QColor(255, 0, 255)};
// Runs parallel to kTripBinMinutes: the button at index i shows text i and selects entry i there,
// so both tables must keep one order.
const char* const kBinTexts[8] = {"1 Minute", "5 Minutes", "10 Minutes", "30 Minutes",
                                  "1 Hour",   "6 hours",   "12 Hours",   "1 Day"};

QToolButton* StyleButton(const char* name, const QString& text) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(true);
    return b;
}

}  // namespace

Ttripanal::Ttripanal(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("tripanal"));
    setWindowTitle(QStringLiteral("Tripware Analysis"));
    auto* top = new QVBoxLayout(this);
    auto* keys = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // The labels, buttons and list are made without a parent; adding their layout to the
        // dialog's gives them one, and they go with the dialog.
        labels_[i] = new QLabel;
        labels_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 3));
        labels_[i]->setStyleSheet(QStringLiteral("color: %1").arg(kSeriesColours[i].name()));
        labels_[i]->hide();
        keys->addWidget(labels_[i]);
    }
    keys->addStretch();
    top->addLayout(keys);

    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("Ansojen lukum."));
    chart_->legend()->hide();
    view_ = new QChartView(chart_);
    view_->setObjectName(QStringLiteral("chart1"));
    view_->setMinimumSize(560, 280);
    top->addWidget(view_, 1);

    auto* controls = new QHBoxLayout;
    auto* bin_group = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        bins_[i] = new QRadioButton(QString::fromLatin1(kBinTexts[i]));
        bins_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // A QButtonGroup is exclusive by default, so checking one bin button releases the others.
        bin_group->addButton(bins_[i]);
        controls->addWidget(bins_[i]);
        // The clicked signal comes from the user only. The setChecked below therefore starts no
        // rebin while the list is still unmade and no analysis is set.
        connect(bins_[i], &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    }
    bins_[vdl::alarms::kDefaultBinButton]->setChecked(true);
    top->addLayout(controls);

    auto* styles = new QHBoxLayout;
    flat_ = StyleButton("SpeedButton1", QStringLiteral("Flat"));
    threed_ = StyleButton("SpeedButton2", QStringLiteral("3D"));
    bar_ = StyleButton("SpeedButton3", QStringLiteral("Bar"));
    line_ = StyleButton("SpeedButton4", QStringLiteral("Line"));
    // Two groups keep the choices independent: Flat or 3D in one, Bar or Line in the other.
    // FillChart reads only threed_ and bar_, the other button of each group being the opposite.
    auto* depth = new QButtonGroup(this);
    depth->addButton(flat_);
    depth->addButton(threed_);
    auto* kind = new QButtonGroup(this);
    kind->addButton(bar_);
    kind->addButton(line_);
    flat_->setChecked(true);
    bar_->setChecked(true);
    for (QToolButton* b : {flat_, threed_, bar_, line_}) {
        styles->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    }
    const char* const texts[4] = {"Copy Graph to Clipboard", "Print Text Report",
                                  "Save Text Report", "Save Report as CSV"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(texts[i]));
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        styles->addWidget(b);
        // Errors thrown by the four handlers, such as a missing printer or a failed write, are
        // caught here and shown as a message, so they never pass into Qt's event loop.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (auto error = vdl::platform::GuardCommand([this, i] {
                    if (i == 0) Button1Click();
                    if (i == 1) Button2Click();
                    if (i == 2) Button3Click();
                    if (i == 3) Button4Click();
                }))
                prompter_.ShowMessage(*error, MessageKind::Error);
        });
    }
    top->addLayout(styles);

    ListBox1_ = new QListWidget;
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListBox1_->setMinimumHeight(160);
    top->addWidget(ListBox1_);
}

Ttripanal::~Ttripanal() = default;

// The analysis is kept by address and changed by the rebinning, so after a direct call it must
// outlive the window's use of it. Labels are all hidden first, because a previous analysis may
// have had more cameras.
void Ttripanal::Fill(vdl::alarms::TripAnalysis& analysis) {
    analysis_ = &analysis;
    for (QLabel* l : labels_) l->hide();
    const auto& series = analysis.Series();
    for (std::size_t k = 0; k < series.size() && k < 4; ++k) {
        std::string name = series[k].camera.substr(0, 127);
        labels_[k]->setText(QString::fromStdString("   " + name + "   "));
        labels_[k]->show();
    }
    RadioButton1Click();
}

// RunModal returns when the dialog has closed. Clearing the pointer then keeps the reused window
// from reaching an analysis its caller may have freed.
void Ttripanal::Analyse(vdl::alarms::TripAnalysis& analysis) {
    Fill(analysis);
    RunModal(*this);
    analysis_ = nullptr;
}

void Ttripanal::RadioButton1Click() {
    if (!analysis_) return;
    // Stands only if no button is checked, which the exclusive group and the default set in the
    // constructor rule out.
    int minutes = 60;
    for (int i = 0; i < 8; ++i)
        if (bins_[i]->isChecked()) minutes = vdl::alarms::kTripBinMinutes[i];
    // A refused bin length gives a warning and no early return: the list and chart are still
    // refreshed from what the analysis holds.
    if (!analysis_->Rebin(minutes))
        prompter_.ShowMessage(vdl::analysis::kTooManyBins, MessageKind::Warning);
    ListBox1_->clear();
    for (const auto& line : analysis_->ReportLines())
        ListBox1_->addItem(QString::fromStdString(line));
    FillChart();
}

void Ttripanal::SpeedButton1Click() { FillChart(); }

QStringList PointCategories(const vdl::alarms::TripAnalysis& analysis, std::size_t points) {
    // A category axis merges equal texts into one category, so a period of whole days in hour
    // bins (first and last label both "13:00") would lose its last bin. A repeated label gets
    // one zero-width space more per repeat: it looks the same and stays its own category.
    QStringList categories;
    // Holds the labels already given out, lengthened ones included. With three bins reading
    // "13:00", the second gets one zero-width space and the third two, since the loop tests again
    // after each addition.
    QSet<QString> taken;
    for (std::size_t i = 0; i < points; ++i) {
        QString label = QString::fromStdString(analysis.PointLabel(i));
        while (taken.contains(label)) label += QChar(0x200B);
        taken.insert(label);
        categories << label;
    }
    return categories;
}

// Rebuilds the whole chart from the current bins and style buttons. Without an analysis it leaves
// the chart empty.
void Ttripanal::FillChart() {
    chart_->removeAllSeries();
    // A removed axis goes back to its caller.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    if (!analysis_) return;
    const auto& series = analysis_->Series();
    // The first series sets the number of categories for all of them.
    const std::size_t points = series.empty() ? 0 : series[0].bins.bins.size();
    auto* x = new QBarCategoryAxis;
    x->setTitleText(QStringLiteral("Päivä / Aika"));
    x->append(PointCategories(*analysis_, points));
    // Upright labels keep their whole text however many bins there are; lying flat, the axis
    // would cut them down to "...".
    x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    y->setRange(0, analysis_->AxisMax());
    y->setTickInterval(analysis_->AxisStep());
    // Ticks at a fixed interval are drawn only in this mode; otherwise the axis would go by its
    // tick count and ignore the step.
    y->setTickType(QValueAxis::TicksDynamic);
    y->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    const auto count = [&](std::size_t j, std::size_t i) {
        const auto& bins = series[j].bins.bins;
        // A series with fewer bins than the first counts as zero in the rest, so every series gets
        // a value for each category.
        return i < bins.size() ? bins[i].crossings : 0;
    };
    if (bar_->isChecked()) {
        auto* bars = new QBarSeries;
        // The gap between groups grows with the number of series, as the bar chart spaces them.
        bars->setBarWidth(std::max(0.2, 1.0 - (4.0 * static_cast<double>(series.size()) + 22) / 100));
        for (std::size_t j = 0; j < series.size() && j < 4; ++j) {
            auto* set = new QBarSet(QString::fromStdString(series[j].camera));
            set->setColor(kSeriesColours[j]);
            for (std::size_t i = 0; i < points; ++i) *set << count(j, i);
            bars->append(set);
        }
        // Qt Charts attaches an axis only to a series already in the same chart, so the series is
        // added first and the two axes were added earlier.
        chart_->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    } else {
        for (std::size_t j = 0; j < series.size() && j < 4; ++j) {
            auto* line = new QLineSeries;
            line->setColor(kSeriesColours[j]);
            // On a category axis the category i lies at x = i, so the points stand over the same
            // labels as the bars.
            for (std::size_t i = 0; i < points; ++i)
                line->append(static_cast<double>(i), count(j, i));
            chart_->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
    }
    // Qt Charts has no 3D mode: "3D" lays a darker offset copy under the plot.
    if (threed_->isChecked()) {
        auto* shadow = new QGraphicsDropShadowEffect;
        shadow->setOffset(6, -6);
        shadow->setBlurRadius(0);
        shadow->setColor(QColor(0, 0, 0, 140));
        chart_->setGraphicsEffect(shadow);
    } else {
        // The chart owns its effect: setting another, or null, deletes the old one.
        chart_->setGraphicsEffect(nullptr);
    }
}

void Ttripanal::Button1Click() {
    QApplication::clipboard()->setPixmap(view_->grab());
}

void Ttripanal::PrintReport(QPagedPaintDevice& device) const {
    QPainter p(&device);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    p.setFont(font);
    const int step = p.fontMetrics().lineSpacing();
    const int bottom = p.viewport().height();
    // drawText takes y as the baseline, so the first line starts one line spacing down. With a
    // spacing of 12 and a height of 100, baselines run from 12 to 84, seven lines; the next, at
    // 96, would need 108 and goes to a new page.
    int y = step;
    QStringList lines = {QString()};
    for (int i = 0; i < ListBox1_->count(); ++i) lines << ListBox1_->item(i)->text();
    for (const QString& line : lines) {
        if (y + step > bottom) {
            device.newPage();
            y = step;
        }
        p.drawText(0, y, line);
        y += step;
    }
}

void Ttripanal::Button2Click() {
    QPrinter printer;
    if (!printer.isValid()) throw vdl::platform::VdlError("Tulostinta ei ole");
    PrintReport(printer);
}

void Ttripanal::SaveText(const char* default_name, const std::string& text) {
    const auto path = prompter_.ChooseSaveFile({"Tallenna", "", default_name, "Tekstitiedostot (*.txt);;Kaikki (*)"});
    if (!path) return;
    // Binary mode writes the line ends as they are in the text, and trunc replaces an existing
    // file.
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, is reported too.
    out.close();
    if (!out) throw vdl::platform::VdlError("Tiedoston kirjoitus epäonnistui: " + *path);
}

void Ttripanal::Button3Click() {
    if (!analysis_) return;
    std::string text;
    for (const auto& line : analysis_->ReportLines()) text += line + "\n";
    SaveText("report.txt", text);
}

void Ttripanal::Button4Click() {
    if (!analysis_) return;
    SaveText("reportCSV.txt", analysis_->Csv());
}

}  // namespace vdl::ui
