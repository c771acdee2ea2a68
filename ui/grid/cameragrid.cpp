/*
 * Shows the cameras as a grid of thumbnails and turns mouse, keys and commands into a change of
 * the current camera or of the marks. Camera numbers start at 1 and cells at 0, row by row;
 * CameraAt and InvalidateThumbnail convert between them. selection_ decides what a click or key
 * means, Gate may still refuse it, and Select then runs SelectCamera before UpdateCameraForms,
 * which reads the current camera that the first one has set. The live view, status panel and
 * motion settings are optional and are tested before use.
 */
#include "ui/grid/cameragrid.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "alarms/tmotionsettings.h"
#include "engine/settings/tmaincontext.h"
#include "engine/manager/twebcammanager.h"
#include "ui/grid/tdraggedwebcam.h"
#include "ui/grid/thumbnailcell.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/statuspanel.h"

namespace vdl::ui {

namespace {

Modifiers ModifiersOf(Qt::KeyboardModifiers m) {
    return Modifiers{m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier),
                     m.testFlag(Qt::ControlModifier)};
}

// A stored enhancer value of 0 means 5.
int EnhancerValue(int stored) {
    return stored == 0 ? 5 : stored;
}

}  // namespace

CameraGrid::CameraGrid(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                       QWidget* parent)
    : TDrawGrid1(parent),
      context_(context),
      manager_(manager),
      cameras_(manager),
      selection_(cameras_) {
    setObjectName("DrawGrid11");
    const QSize cell = manager_.ThumbnailSize();
    // A size of zero or less falls back to 96 by 72, since FitColumns divides by both.
    SetDefaultColWidth(cell.width() > 0 ? cell.width() : 96);
    SetDefaultRowHeight(cell.height() > 0 ? cell.height() : 72);
}

bool CameraGrid::HasCell(int n) const {
    return selection_.Valid(n) && cameras_.CellOf(n) >= 0;
}

int CameraGrid::CameraAt(int col, int row) const {
    // A column past the last one must be refused here, or it would wrap into the next row. With 4
    // columns, column 2 of row 1 is cell 6.
    if (col < 0 || row < 0 || col >= ColCount()) return -1;
    return cameras_.CameraAtCell(row * ColCount() + col);
}

// ---- Drawing ------------------------------------------------------------------------------

void CameraGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect) {
    const int n = CameraAt(col, row);
    const auto* camera = n >= 1 ? manager_.CameraByIndex(n) : nullptr;
    if (!camera) {
        painter.fillRect(rect, palette().color(QPalette::Base));
        return;
    }
    // With thumbnails off, a camera's cell is left unpainted, while an empty cell has already been
    // filled above.
    if (!manager_.ThumbnailsOn) return;
    const auto record = camera->Settings();
    ThumbnailCellState state;
    state.name = record->Name();
    state.motion_marker = camera->MotionMarker.load();
    state.enabled = record->Enabled();
    state.marked = camera->Marked;
    state.connection_lost = camera->ConnectionLost.load();
    if (leds_) {
        state.led = StatusLedColour(camera->Running.load(), camera->EffectiveMode(),
                                    palette().color(QPalette::Dark));
    }
    if (auto thumb = manager_.ThumbnailBitmap(n)) state.thumbnail = std::move(*thumb);
    DrawThumbnailCell(painter, rect, state, manager_.OfflineBitmap());
}

void CameraGrid::InvalidateThumbnail(int n) {
    // Does nothing for a camera that has no cell, so callers need not check first. Cell 6 in a
    // 4-column grid is column 2, row 1.
    if (!manager_.ThumbnailsOn || n > manager_.Count() || !HasCell(n)) return;
    const int cell = cameras_.CellOf(n);
    InvalidateCell(cell % ColCount(), cell / ColCount());
    emit ThumbnailInvalidated(n);
}

void CameraGrid::InvalidateAll(const std::vector<int>& cameras) {
    for (int n : cameras) InvalidateThumbnail(n);
}

void CameraGrid::SizeThumbnailRows() {
    const int count = manager_.GridCount();
    // Rounds up so that a part-filled last row gets its place: 9 cameras in 4 columns give 12 / 4
    // = 3 rows, and no cameras give 3 / 4 = 0.
    SetRowCount((count + ColCount() - 1) / ColCount());
}

void CameraGrid::FitColumns() {
    const int cw = DefaultColWidth();
    const int rh = DefaultRowHeight();
    int cols = width() / cw;
    // When the whole cells in view cannot hold all cameras, 20 pixels of width are given up. At
    // 400 by 144 with cells of 96 by 72, 4 columns by 2 rows hold 8; a ninth camera makes it 380 /
    // 96 = 3 columns.
    if ((width() / cw) * (height() / rh) < manager_.GridCount()) cols = (width() - 20) / cw;
    // At least one column, as the column count is a divisor elsewhere in this class.
    SetColCount(std::max(1, cols));
    SizeThumbnailRows();
    viewport()->update();
}

void CameraGrid::RebuildCameraOrder() {
    manager_.ClearGridOrder();
    // Puts the cameras back in number order: camera 1 in cell 0, camera 2 in cell 1.
    for (int i = 0; i < manager_.Count(); ++i) manager_.SetGridPosition(i + 1, i);
    SizeThumbnailRows();
    viewport()->update();
}

// ---- Current camera ---------------------------------------------------------------------

void CameraGrid::SelectCamera(int n) {
    // This correction is made even when n turns out to have no cell and the method returns on the
    // next line.
    if (context_.CurrentCamera.load() > manager_.Count()) context_.CurrentCamera = 1;
    if (!HasCell(n)) return;

    const int previous = context_.CurrentCamera.load();
    if (auto* old = manager_.CameraByIndex(previous)) {
        InvalidateThumbnail(previous);
        // The enhancer values belong to the camera they were set for.
        const auto record = old->Settings();
        const bool on = context_.EnhanceOn.load();
        const int clip = context_.EnhanceClip.load();
        const int blend = context_.EnhanceBlend.load();
        // This has to run before the context takes the new camera's values, or the old camera's
        // would be lost. The comparison avoids replacing settings that have not changed. A stored
        // 0 that an earlier selection loaded as 5 differs here and is written back as 5.
        if (record->EnhanceOn() != on || record->EnhanceClip() != clip ||
            record->EnhanceBlend() != blend) {
            auto copy = *record;
            copy.SetEnhanceOn(on);
            // The value is cast to 16 bits; without the clamp, 70000 would wrap to 4464 instead of
            // stopping at 65535.
            copy.SetEnhanceClip(static_cast<std::uint16_t>(std::clamp(clip, 0, 0xFFFF)));
            copy.SetEnhanceBlend(static_cast<std::uint16_t>(std::clamp(blend, 0, 0xFFFF)));
            old->ReplaceSettings(copy);
        }
    }

    context_.CurrentCamera = n;
    auto* camera = manager_.CameraByIndex(n);
    const auto record = camera->Settings();
    context_.EnhanceClip = EnhancerValue(record->EnhanceClip());
    context_.EnhanceBlend = EnhancerValue(record->EnhanceBlend());
    context_.EnhanceOn = record->EnhanceOn();
    if (live_) live_->SetEnhancerButton(record->EnhanceOn());
    InvalidateThumbnail(n);

    if (status_) status_->DisablePatrol();
    UpdateStatusPanel();
    if (OpenRecordFolder) {
        try {
            OpenRecordFolder(camera->RecordFolder());
        } catch (const std::exception&) {
            // A record folder not made yet: the browser keeps its listing.
        }
    }

    if (live_) {
        std::string file;
        // At the live view's scale: no full-size decode on the main thread.
        if (auto picture = live_->CameraPicture(*camera, &file)) {
            live_->ShowPicture(*picture, kPictureFile, false, camera->ConnectionLost.load(),
                               false);
            live_->SetCurrentPictureFile(file);
            if (file.empty()) live_->MotionGauge(true, 0);
        } else {
            live_->ClearPicture();
        }
    }
    const int cell = cameras_.CellOf(n);
    SetCurrentCell(cell % ColCount(), cell / ColCount());
    unsetCursor();
}

void CameraGrid::UpdateCameraForms(int n) {
    if (!HasCell(n)) return;
    auto* camera = manager_.CameraByIndex(n);
    camera->MotionMarker = false;
    if (motion_) {
        // Reads the settings of the current camera, not of n, so SelectCamera(n) has to come
        // first.
        const auto values = motion_->GetSettings(context_.CurrentCamera.load(), false);
        context_.MotionSettings.Set(values);
    }
    if (live_) live_->SetGaugeMarksFromCamera();
    InvalidateAll(selection_.MarkOnly(n));
    // n is repainted even if its mark did not change, because its motion marker was cleared above.
    InvalidateThumbnail(n);
    if (CameraFormsUpdated) {
        try {
            CameraFormsUpdated();
        } catch (const std::exception&) {
            // A window that cannot refresh keeps what it showed.
        }
    }
}

void CameraGrid::UpdateStatusPanel() {
    if (!status_) return;
    try {
        // Held in a local so that the pointer given to Update stays valid for the call.
        const auto models = manager_.Models();
        status_->Update(manager_.CameraByIndex(context_.CurrentCamera.load()), models.get());
    } catch (const std::exception&) {
        // The panel keeps what it showed.
    }
}

void CameraGrid::Select(int n) {
    SelectCamera(n);
    UpdateCameraForms(n);
}

// ---- Mouse and keys ------------------------------------------------------------------------

void CameraGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    // Every press disarms an earlier drag, including one that hits no cell; only a left click that
    // ends in a selection arms it again.
    drag_from_.reset();
    // Mouse events of the viewport arrive here in viewport coordinates.
    if (!CellAt(event->position().toPoint(), col, row)) return;
    SetCurrentCell(col, row);
    const int n = CameraAt(col, row);
    const GridButton button = event->button() == Qt::RightButton  ? GridButton::Right
                              : event->button() == Qt::LeftButton ? GridButton::Left
                                                                  : GridButton::Middle;
    // The modifiers of this very click decide, not those of an earlier key event.
    const GridClick click = selection_.MouseDown(n, button, ModifiersOf(event->modifiers()),
                                                 context_.CurrentCamera.load());
    switch (click.action) {
        case GridClick::Action::Nothing:
            return;
        case GridClick::Action::PopupMenu:
            if (PopupMenu) PopupMenu(event->globalPosition().toPoint());
            return;
        case GridClick::Action::Marks:
            InvalidateAll(click.changed);
            return;
        case GridClick::Action::Select:
            if (!Gate()) return;
            Select(n);
            if (button == GridButton::Left) drag_from_ = event->position().toPoint();
            return;
    }
}

void CameraGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_from_ || !(event->buttons() & Qt::LeftButton)) return;
    // The Manhattan distance adds both axes: with a start distance of 10, 6 pixels across and 4
    // down are enough, 6 and 3 are not.
    if ((event->position().toPoint() - *drag_from_).manhattanLength() <
        QApplication::startDragDistance()) {
        return;
    }
    // Cleared before exec(), which blocks in its own event loop until the drag ends, so one press
    // starts no more than one drag.
    drag_from_.reset();
    // DrawGrid11StartDrag: the drag carries the marked cameras.
    auto* drag = new QDrag(this);
    drag->setMimeData(tdraggedwebcam{0}.ToMime());
    drag->exec(Qt::CopyAction);
}

void CameraGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Left and Right are swallowed here and do not reach the base grid's own key handling.
    if (key == Qt::Key_Left || key == Qt::Key_Right) return;
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        TDrawGrid1::keyPressEvent(event);
        return;
    }
    const auto move =
        selection_.Key(key == Qt::Key_Up ? GridKey::Up : GridKey::Down,
                       ModifiersOf(event->modifiers()), context_.CurrentCamera.load());
    // No move means no camera to go to; the key is still consumed.
    if (!move) return;
    if (move->gate && !Gate()) return;
    Select(move->camera);
}

bool CameraGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string hint = ShowGridHint(help->pos());
        if (hint.empty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The last argument is the display time in milliseconds, so the hint goes after one
            // second.
            QToolTip::showText(help->globalPos(), QString::fromStdString(hint), viewport(), {},
                               1000);
        }
        return true;
    }
    return TDrawGrid1::viewportEvent(event);
}

std::string CameraGrid::ShowGridHint(QPoint point) const {
    if (!hints_) return {};
    int col = 0, row = 0;
    if (!CellAt(point, col, row)) return {};
    const int n = CameraAt(col, row);
    const auto* camera = n >= 1 ? manager_.CameraByIndex(n) : nullptr;
    if (!camera) return {};
    const auto record = camera->Settings();
    std::string hint = record->Name() + "\n";
    // An empty description adds no blank line: the hint is then the name and the address,
    // otherwise the description stands between them.
    if (!record->Description().empty()) hint += record->Description() + "\n";
    return hint + camera->SnapshotUrl();
}

// ---- Commands ------------------------------------------------------------------------------

void CameraGrid::SelectAll1Click() {
    InvalidateAll(selection_.SelectAll());
}
void CameraGrid::SelectNone1Click() {
    InvalidateAll(selection_.SelectNone());
}
void CameraGrid::InvertSelection1Click() {
    InvalidateAll(selection_.InvertSelection());
}

void CameraGrid::SetStatusLEDs(bool on) {
    leds_ = on;
    viewport()->update();
}

void CameraGrid::StatusLEDs1Click() {
    if (!Gate()) return;
    SetStatusLEDs(!leds_);
}

void CameraGrid::WebcamHints1Click() {
    if (!Gate()) return;
    // No repaint is needed: the switch is read when the next tooltip is asked for.
    hints_ = !hints_;
}

// True only says that a camera may be chosen; the choice itself arrives in SelectWebcamResult.
bool CameraGrid::SelectWebcam1Click() {
    if (!Gate()) return false;
    if (manager_.Count() == 0) {
        if (ShowMessage) ShowMessage(kNoCameras);
        return false;
    }
    return true;
}

void CameraGrid::SelectWebcamResult(std::optional<int> camera) {
    if (!camera) {
        // An empty choice leaves the current camera alone and puts the grid back in number order.
        RebuildCameraOrder();
        return;
    }
    if (!HasCell(*camera)) {
        if (ShowMessage) ShowMessage(kCameraNotShown);
        return;
    }
    Select(*camera);
}

void CameraGrid::ComboBox1Change() {
    RebuildCameraOrder();
    if (!HasCell(context_.CurrentCamera.load())) {
        const int first = cameras_.CameraAtCell(0);
        // SelectCamera rather than Select: the marks and the motion settings are left alone. The
        // check covers a grid with no camera in its first cell.
        if (selection_.Valid(first)) SelectCamera(first);
    }
    setFocus();
}

bool CameraGrid::SelectThumbnailSize1Click() {
    if (!Gate()) return false;
    if (manager_.Count() == 0) {
        // Without a new-camera command there is nothing to offer.
        if (NewCamera && AskYesNo && AskYesNo(kNoCamerasCreate)) NewCamera();
        return false;
    }
    return true;
}

void CameraGrid::ApplyThumbnailSize(int width, int height) {
    // A zero size would make FitColumns divide by zero.
    if (width <= 0 || height <= 0) return;
    SetDefaultColWidth(width);
    SetDefaultRowHeight(height);
    context_.DiskManSettings.SetThumbWidth(width);
    context_.DiskManSettings.SetThumbHeight(height);
    context_.PacingDelay += height / 4;
    if (StartResizeTimer) StartResizeTimer();
}

}  // namespace vdl::ui
