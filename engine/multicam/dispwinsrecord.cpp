/*
 * Converts between the stored image of display windows and the optional layouts the station works
 * with. Decoding cuts each entry out of the image as a record and reads its fields; encoding fills
 * a record and copies it back. A window keeps its slot index both ways, so gaps between open
 * windows survive.
 */
#include "engine/multicam/dispwinsrecord.h"

#include <algorithm>
#include <cstring>

namespace vdl::engine {

CellMatrix tdispwinrec::Cells() const {
    CellMatrix cells{};
    // The numbers are copied as raw bytes, in the machine's own byte order.
    std::memcpy(cells.data(), bytes.data() + kCellsOffset, sizeof(cells));
    return cells;
}

void tdispwinrec::SetCells(const CellMatrix& cells) {
    std::memcpy(bytes.data() + kCellsOffset, cells.data(), sizeof(cells));
}

tdispwinrec tdispwinrec::FromImage(const DispWinsImage& image, int slot_index) {
    tdispwinrec rec;
    // The index is not checked and must be 0..7; slot 2 starts at byte 1584.
    const auto off = static_cast<std::size_t>(slot_index) * kDispWinEntrySize;
    std::memcpy(rec.bytes.data(), image.bytes.data() + off, kDispWinEntrySize);
    return rec;
}

void tdispwinrec::IntoImage(DispWinsImage& image, int slot_index) const {
    const auto off = static_cast<std::size_t>(slot_index) * kDispWinEntrySize;
    std::memcpy(image.bytes.data() + off, bytes.data(), kDispWinEntrySize);
}

DisplayWindowSlots DecodeDisplayWindows(const DispWinsImage& image) {
    DisplayWindowSlots slots;
    for (int i = 0; i < kDisplayWindowSlots; ++i) {
        const tdispwinrec rec = tdispwinrec::FromImage(image, i);
        // Skipping leaves the slot without a value, which encoding in turn passes over.
        if (!rec.Used()) continue;
        DisplayWindowLayout w;
        w.name = rec.Name();
        w.rows = ClampGridSide(rec.Rows());
        w.cols = ClampGridSide(rec.Cols());
        w.cells = rec.Cells();
        w.state = rec.State() <= kWindowMaximised ? rec.State() : kWindowNormal;
        w.top = rec.Top();
        w.left = rec.Left();
        w.width = rec.Width();
        w.height = rec.Height();
        w.monitor = rec.Monitor();
        slots[static_cast<std::size_t>(i)] = std::move(w);
    }
    return slots;
}

DispWinsImage EncodeDisplayWindows(const DisplayWindowSlots& slots) {
    DispWinsImage image;
    for (int i = 0; i < kDisplayWindowSlots; ++i) {
        const auto& w = slots[static_cast<std::size_t>(i)];
        if (!w) continue;
        tdispwinrec rec;
        rec.SetName(w->name);
        rec.SetUsed(true);
        rec.SetCells(w->cells);
        // Clamping precedes the cast, since 256 would wrap to 0 in a byte. Here a state of 7
        // becomes 2 (maximised), whereas decoding reads a stored 7 as normal.
        rec.SetState(static_cast<std::uint8_t>(std::clamp(w->state, 0, kWindowMaximised)));
        rec.SetRows(ClampGridSide(w->rows));
        rec.SetCols(ClampGridSide(w->cols));
        rec.SetTop(w->top);
        rec.SetLeft(w->left);
        rec.SetWidth(w->width);
        rec.SetHeight(w->height);
        rec.SetMonitor(w->monitor);
        rec.IntoImage(image, i);
    }
    return image;
}

}  // namespace vdl::engine
