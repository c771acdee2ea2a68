/*
 * Lets the operator search the cameras and choose one or several. Execute runs the steps in order:
 * Fill copies the camera facts and lists them all, the modal loop lets SearchClick replace the
 * list with the matches, and Accept turns the selection into a camera number or into marks on the
 * manager's cameras. Each list item carries its camera's index in cameras_, which ties a row to
 * its camera after a search.
 */
#include "ui/dialogs/tselectwebcam.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/manager/twebcammanager.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tselectwebcam::Tselectwebcam(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("selectwebcam"));
    setWindowTitle(QStringLiteral("Valitse kamera"));
    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    auto* find = new QPushButton(QStringLiteral("Etsi"), this);
    find->setObjectName(QStringLiteral("SearchBtn"));
    // Enter in the search field presses this button. The other buttons give up auto-default so
    // that Enter does not close the window instead.
    find->setDefault(true);
    search->addWidget(Edit1_, 1);
    search->addWidget(find);
    layout->addLayout(search);
    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName(QStringLiteral("ListBox1"));
    ListBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ListBox1_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAutoDefault(false);
    auto* all = new QPushButton(QStringLiteral("Valitse kaikki"), this);
    all->setObjectName(QStringLiteral("SelectAllBtn"));
    all->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Peru"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(all);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, &Tselectwebcam::SearchClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(all, &QPushButton::clicked, ListBox1_, &QListWidget::selectAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(360, 420);
}

void Tselectwebcam::ShowEntries(const std::vector<WebcamEntry>& entries) {
    ListBox1_->clear();
    for (const auto& e : entries) {
        // Made with the list as parent, the item adds itself to it and is owned by it.
        auto* item = new QListWidgetItem(e.text, ListBox1_);
        // The row number would not do: after a search, row 0 may be the camera with index 4.
        item->setData(Qt::UserRole, e.index);
    }
}

void Tselectwebcam::Fill(const vdl::engine::twebcammanager& manager) {
    cameras_ = ReadWebcamFacts(manager);
    ShowEntries(AllWebcams(cameras_));
    Edit1_->setFocus();
}

void Tselectwebcam::SearchClick() {
    // An empty search text leaves the list as it is.
    if (Edit1_->text().isEmpty()) {
        prompter_.ShowMessage(kEnterSearchText, MessageKind::Information);
        return;
    }
    // The search runs over all of cameras_, not over the rows of an earlier search.
    ShowEntries(FindWebcams(cameras_, Edit1_->text()));
}

std::optional<int> Tselectwebcam::Accept(vdl::engine::twebcammanager& manager) {
    const auto selected = ListBox1_->selectedItems();
    QListWidgetItem* focused = ListBox1_->currentItem();
    // The current item can be unselected, for example after a Ctrl-click on it; the first selected
    // item then takes its place.
    if (!focused || !focused->isSelected()) focused = selected.isEmpty() ? nullptr : selected.front();
    if (!focused) return std::nullopt;
    if (selected.size() > 1) {
        // Old marks go first, so the marked cameras are just the ones chosen now. A slot that
        // holds no camera is passed over.
        manager.UnmarkAll();
        for (const auto* item : selected)
            if (auto* cam = manager.CameraByIndex(item->data(Qt::UserRole).toInt() + 1))
                cam->Marked = true;
        return 0;
    }
    // Indexes start at 0 and camera numbers at 1: index 4 gives camera 5.
    return focused->data(Qt::UserRole).toInt() + 1;
}

std::optional<int> Tselectwebcam::Execute(vdl::engine::twebcammanager& manager,
                                          const std::function<void()>& order_changed) {
    Fill(manager);
    if (!RunModalAccepted(*this)) return std::nullopt;
    auto chosen = Accept(manager);
    // Runs after Accept has set the marks. The 0 of a multiple choice is still a value, so it gets
    // here too.
    if (chosen && order_changed) order_changed();
    return chosen;
}

}  // namespace vdl::ui
