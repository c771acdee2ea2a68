#pragma once
// The picture control: holds a picture and paints it stretched over the whole control
// (Stretch), centred at its own size (Center) or at its own size at the origin. The live view
// gives it the turn, motion frames and banner along with the picture; everything is drawn in
// the paint event from this stored state.
#include <QImage>
#include <QWidget>

#include "ui/liveview/livepicture.h"

namespace vdl::ui {

class TImagex : public QWidget {
    Q_OBJECT
  public:
    explicit TImagex(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    void SetScene(LivePicture scene);
    const LivePicture& Scene() const { return scene_; }
    const QImage& Picture() const { return scene_.picture; }

    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);

    // What the control shows, as a bitmap of its size.
    QImage Canvas() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect DestRect() const;
    void Changed();

    LivePicture scene_;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
    bool auto_size_ = false;
};

}  // namespace vdl::ui
