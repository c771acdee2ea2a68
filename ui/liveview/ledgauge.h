#pragma once
// A level gauge of LED segments with two threshold marks: the motion gauge MMLEDGauge5 shows
// the last comparison's score against the score at which motion counts.
#include <QWidget>

namespace vdl::ui {

class LedGauge : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSegments = 20;

    explicit LedGauge(QWidget* parent = nullptr);

    // The comparison scores run 0..316.
    void SetMaximum(int max);
    void SetValue(int value);
    void SetMarks(int mark1, int mark2);
    int Value() const { return value_; }
    int Maximum() const { return max_; }
    int Mark1() const { return mark1_; }
    int Mark2() const { return mark2_; }

    // Segments lit for the value (0..kSegments); a value at or above the maximum lights all.
    static int LitSegments(int value, int max);
    // The segment a mark falls on.
    static int MarkSegment(int mark, int max);

    QSize sizeHint() const override { return {160, 14}; }

  signals:
    // A press of the left button on the gauge.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int max_ = 316;
    int value_ = 0;
    int mark1_ = 0;
    int mark2_ = 0;
};

}  // namespace vdl::ui
