#pragma once
// The screen of an X server read through a connection of the test's own: a part of the screen
// in a millisecond or two, where a screenshot program started for each picture takes tenths of a
// second, and seconds on a loaded machine.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QImage>
#include <QRect>

namespace vdl::ui::testkit {

class X11Screen {
  public:
    explicit X11Screen(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        if (!screen || screen->root_depth != 24) return;
        root_ = screen->root;
        size_ = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    }
    ~X11Screen() { xcb_disconnect(c_); }
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // False when the server could not be reached or its screen is not 24 bits deep.
    bool Up() const { return root_ != 0; }

    // What the screen shows in `wanted` (the part of it on the screen) now; a null image when
    // the server refused.
    QImage Grab(const QRect& wanted) const {
        const QRect area = wanted.intersected(size_);
        if (!Up() || area.isEmpty()) return {};
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> r(
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                                              static_cast<std::int16_t>(area.x()),
                                              static_cast<std::int16_t>(area.y()),
                                              static_cast<std::uint16_t>(area.width()),
                                              static_cast<std::uint16_t>(area.height()), ~0u),
                                nullptr),
            &std::free);
        // Depth 24 comes as 32 bits a pixel, blue first: Qt's RGB32 on this machine.
        const int bytes = area.width() * area.height() * 4;
        if (!r || xcb_get_image_data_length(r.get()) != bytes) return {};
        QImage image(area.width(), area.height(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(image.scanLine(y), xcb_get_image_data(r.get()) + y * area.width() * 4,
                        static_cast<std::size_t>(area.width()) * 4);
        return image;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    QRect size_;
};

}  // namespace vdl::ui::testkit
