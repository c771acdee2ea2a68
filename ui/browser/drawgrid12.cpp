/*
 * Paints the browser's entries as square cells and turns mouse and key events into calls on the
 * manager. Entries are numbered from 1, row by row; CellRect and EntryAt convert between these
 * numbers and viewport positions using the manager's column count and the scroll bar. The
 * selection and cursor are kept by the manager, which calls back through OnRepaint and
 * OnCellChanged when something has to be drawn again. A resize passes the new width to the manager
 * before the scroll range is computed from its rows.
 */
#include "ui/browser/drawgrid12.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vdl::ui {

namespace {

using vdl::rec::kCellSize;

// Builds a bit set, so Shift and Ctrl held together give both flags.
int ShiftOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= vdl::rec::kShiftKey;
    if (m & Qt::ControlModifier) s |= vdl::rec::kCtrlKey;
    if (m & Qt::AltModifier) s |= vdl::rec::kAltKey;
    return s;
}

// Both Enter keys become one code. Keys without a translation go through with their Qt number.
int KeyOf(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vdl::rec::kKeyEnter;
        case Qt::Key_Delete:
            return vdl::rec::kKeyDelete;
        default:
            return qt_key;
    }
}

}  // namespace

DrawGrid12::DrawGrid12(vdl::rec::tdiskthumbmanager& manager, QWidget* parent)
    : QAbstractScrollArea(parent), manager_(manager) {
    setObjectName(QStringLiteral("DrawGrid12"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kCellSize);
    // The row count may have changed with the listing, so the scroll range is brought up to date
    // before the repaint.
    manager_.OnRepaint = [this] {
        UpdateScrollRange();
        viewport()->update();
    };
    manager_.OnCellChanged = [this](int n) {
        // Only the cursor's cell is scrolled into view; a change in another cell must not move the
        // view. The scroll comes first because CellRect depends on it.
        if (n == manager_.CursorIndex()) ScrollTo(n);
        viewport()->update(CellRect(n));
    };
}

// With 5 columns and no scrolling, entry 7 has column 1 and row 1, so its cell starts at (80, 80).
// A number below 1 gives a null rectangle, which ScrollTo tests for.
QRect DrawGrid12::CellRect(int n) const {
    if (n < 1) return {};
    const int columns = manager_.Columns();
    const int col = (n - 1) % columns, row = (n - 1) / columns;
    return QRect(col * kCellSize, row * kCellSize - verticalScrollBar()->value(), kCellSize, kCellSize);
}

int DrawGrid12::EntryAt(const QPoint& pos) const {
    const int col = pos.x() / kCellSize;
    const int row = (pos.y() + verticalScrollBar()->value()) / kCellSize;
    // Negative positions need their own test, because -5 / 80 rounds to column 0. The result is
    // not checked against Count(), so it can lie past the last entry.
    if (pos.x() < 0 || pos.y() < 0 || col >= manager_.Columns()) return 0;
    return manager_.CellIndex(col, row);
}

void DrawGrid12::UpdateScrollRange() {
    const int content = manager_.Rows() * kCellSize;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Ten rows are 800 pixels; in a viewport of 300 the bar runs from 0 to 500. When the cells
    // fit, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void DrawGrid12::ScrollTo(int n) {
    const QRect r = CellRect(n);
    if (r.isNull()) return;
    // Moves just far enough to show the whole cell. QRect's bottom is the last pixel inside, hence
    // the + 1: a cell from 160 to 239 in a viewport 200 high scrolls by 40 and then ends at 199.
    if (r.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    else if (r.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - viewport()->height() + 1);
}

void DrawGrid12::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    manager_.SetGridWidth(viewport()->width());
    UpdateScrollRange();
}

void DrawGrid12::scrollContentsBy(int, int) {
    // Cell positions are computed from the scroll bar when painting, so a full repaint is enough.
    viewport()->update();
}

void DrawGrid12::DrawCell(QPainter& p, int n, const QRect& rect) {
    // The picture over the whole cell, then the caption in (4, 64)-(76, 76), centred.
    p.drawImage(rect, manager_.CellPicture(n));
    const bool selected = manager_.Selected(n);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    p.setFont(font);
    const QString text = QString::fromStdString(manager_.CellCaptionOf(n));
    const QFontMetrics fm(font);
    const QRect box(rect.left() + 4, rect.top() + 64, 72, 12);
    const int w = fm.horizontalAdvance(text);
    // A caption 40 wide starts at x = 16 in the box of 72. A wider one starts at 0 and is cut off
    // by the clip.
    const int x = std::max(0, (72 - w) / 2), y = std::max(0, (12 - fm.height()) / 2);
    p.save();
    p.setClipRect(box);
    const QRect text_rect(box.left() + x, box.top() + y, std::min(w, 72), std::min(fm.height(), 12));
    if (selected) p.fillRect(text_rect, palette().color(QPalette::Highlight));
    p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
    p.drawText(QPoint(box.left() + x, box.top() + y + fm.ascent()), text);
    // Lifts the clip, which would otherwise hide most of the focus frame.
    p.restore();
    if (n == manager_.CursorIndex() && hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void DrawGrid12::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Base));
    const int columns = manager_.Columns();
    const int first_row = verticalScrollBar()->value() / kCellSize;
    const int last_row = (verticalScrollBar()->value() + viewport()->height()) / kCellSize;
    for (int row = first_row; row <= last_row; ++row) {
        for (int col = 0; col < columns; ++col) {
            const int n = manager_.CellIndex(col, row);
            // The last row may be partly filled; the rest of it stays background.
            if (n > manager_.Count()) break;
            const QRect rect = CellRect(n);
            if (rect.intersects(event->rect())) DrawCell(p, n, rect);
        }
    }
}

void DrawGrid12::mousePressEvent(QMouseEvent* event) {
    setFocus();
    // The modifiers go ahead of the click, because GridClick is passed only the entry number.
    manager_.GridMouseDown(ShiftOf(event->modifiers()));
    pressed_n_ = EntryAt(event->position().toPoint());
    // The left button moves the cursor and reports a click, as the grid does.
    if (event->button() == Qt::LeftButton && pressed_n_ > 0) manager_.GridClick(pressed_n_);
}

void DrawGrid12::mouseReleaseEvent(QMouseEvent* event) {
    const int n = EntryAt(event->position().toPoint());
    const bool right = event->button() == Qt::RightButton;
    // A right release over a cell that exists: the grid's menu.
    if (manager_.GridMouseUp(right, ShiftOf(event->modifiers()), n <= manager_.Count() ? n : 0) && menu_)
        menu_->popup(event->globalPosition().toPoint());
}

// Qt sends the second press here instead of to mousePressEvent, so GridMouseDown is not called for
// it.
void DrawGrid12::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int n = EntryAt(event->position().toPoint());
    if (n > 0) manager_.GridDblClick(n);
}

void DrawGrid12::keyPressEvent(QKeyEvent* event) {
    manager_.GridKeyDown(KeyOf(event->key()), ShiftOf(event->modifiers()));
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_A) {
        // Ctrl+A ends here, with no cursor move.
        manager_.GridKeyPress(1);
        return;
    }
    // Arrow keys move the cursor; the grid reports the move as a click.
    int n = manager_.CursorIndex();
    const int columns = manager_.Columns();
    switch (event->key()) {
        case Qt::Key_Left: n -= 1; break;
        case Qt::Key_Right: n += 1; break;
        case Qt::Key_Up: n -= columns; break;
        case Qt::Key_Down: n += columns; break;
        case Qt::Key_Home: n = 1; break;
        case Qt::Key_End: n = manager_.Count(); break;
        default: return;
    }
    // A move out of the listing is dropped, not clamped: Up from entry 3 with 5 columns gives -2
    // and does nothing. Left from entry 6 gives 5, the end of the row above. In an empty listing
    // Home and End do nothing either.
    if (n >= 1 && n <= manager_.Count()) manager_.GridClick(n);
}

void DrawGrid12::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases; only the real one is passed on.
    if (event->isAutoRepeat()) return;
    manager_.GridKeyUp(KeyOf(event->key()), ShiftOf(event->modifiers()));
}

}  // namespace vdl::ui
