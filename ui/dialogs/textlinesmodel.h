#pragma once
// The list model of the text viewer: the lines of a TextLines, each made a string only when
// the view asks for it (the rows on screen), so a long log shows at once.
#include <QAbstractListModel>

#include "ui/dialogs/textfilelines.h"

namespace vdl::ui {

class TextLinesModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    void SetLines(TextLines lines);
    const TextLines& Lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    TextLines lines_;
};

}  // namespace vdl::ui
