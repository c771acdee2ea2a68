#pragma once
// What the printer object needs of the platform's printing: documents that are begun, sent or
// aborted, the page in device pixels, the orientation, and a bitmap stretched into a rectangle
// of the page. Qt Print Support stands behind it in the program (ui/), a recording fake in
// tests.
#include <QImage>
#include <QRect>
#include <QSize>

namespace vdl::rec {

class PrintBackend {
  public:
    virtual ~PrintBackend() = default;
    // Raise VdlError when the printer refuses.
    virtual void BeginDocument() = 0;
    // Sends the open document to the printer.
    virtual void EndDocument() = 0;
    // Drops the open document; nothing is printed.
    virtual void AbortDocument() = 0;
    virtual QSize PageSize() const = 0;
    virtual bool Landscape() const = 0;
    // Stretches the whole bitmap onto the rectangle of the open page.
    virtual void StretchDraw(const QRect& target, const QImage& bitmap) = 0;
};

}  // namespace vdl::rec
