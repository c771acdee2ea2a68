/*
 * Hands the lines to the view row by row and swaps the whole text inside a model reset, so the
 * view drops its old rows.
 */
#include "ui/dialogs/textlinesmodel.h"

namespace vdl::ui {

void TextLinesModel::SetLines(TextLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int TextLinesModel::rowCount(const QModelIndex& parent) const {
    // A list's rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(lines_.Count());
}

QVariant TextLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.Count()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return lines_.Line(index.row());
}

}  // namespace vdl::ui
