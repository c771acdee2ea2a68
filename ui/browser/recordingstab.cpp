/*
 * Builds the recordings page and wires its widgets to the browser and to the commands. The button
 * and menu commands run inside run_, while the two check boxes and the properties entry ask gate_
 * themselves before they act. The thumbnail and order settings live in the browser as well as in
 * the boxes, so a change made in code has to reach both. Activate and Deactivate go with the page
 * being shown and left.
 */
#include "ui/browser/recordingstab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vdl::ui {

RecordingsTab::RecordingsTab(vdl::rec::tdiskthumbmanager& browser, RecordingsCommands& commands,
                             std::function<void(const std::function<void()>&)> run, std::function<bool()> gate,
                             QWidget* parent)
    : QWidget(parent), browser_(browser), commands_(commands), run_(std::move(run)), gate_(std::move(gate)) {
    setObjectName(QStringLiteral("TabSheet12"));
    grid_ = new DrawGrid12(browser_, this);
    refresh_ = new QPushButton(QStringLiteral("Virkistä"), this);
    refresh_->setObjectName(QStringLiteral("BitBtn19"));
    search_button_ = new QPushButton(QStringLiteral("Etsi"), this);
    search_button_->setObjectName(QStringLiteral("BitBtn1"));
    // Hidden because search_ is still empty; SetSearch shows it once a hook is there.
    search_button_->hide();
    diskmanthumbsoff_ = new QCheckBox(QStringLiteral("Pikkukuvat pois"), this);
    diskmanthumbsoff_->setObjectName(QStringLiteral("diskmanthumbsoff"));
    sortnewfirst_ = new QCheckBox(QStringLiteral("Lajittele uusin ensin"), this);
    sortnewfirst_->setObjectName(QStringLiteral("sortnewfirst"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(refresh_);
    bar->addWidget(search_button_);
    bar->addWidget(diskmanthumbsoff_);
    bar->addWidget(sortnewfirst_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);

    connect(refresh_, &QPushButton::clicked, this, [this] { run_([this] { commands_.BitBtn19Click(); }); });
    connect(search_button_, &QPushButton::clicked, this, [this] {
        run_([this] {
            if (search_) search_();
        });
    });
    // A box the gate refuses goes back to where it was.
    connect(diskmanthumbsoff_, &QCheckBox::clicked, this, [this](bool checked) {
        // An empty gate_ lets the change through. The box says thumbnails off while the browser
        // takes thumbnails on, hence the negation: checked == true gives SetThumbnailsOn(false).
        if (!gate_ || gate_()) {
            browser_.SetThumbnailsOn(!checked);
        } else {
            // Qt has already switched the box when clicked arrives, so a refusal has to switch it
            // back. The blocker keeps this correction from sending out signals of its own.
            const QSignalBlocker block(diskmanthumbsoff_);
            diskmanthumbsoff_->setChecked(!checked);
        }
    });
    connect(sortnewfirst_, &QCheckBox::clicked, this, [this](bool checked) {
        if (!gate_ || gate_()) {
            browser_.SetNewestFirst(checked);
        } else {
            const QSignalBlocker block(sortnewfirst_);
            sortnewfirst_->setChecked(!checked);
        }
    });

    // Has to exist before the first MenuCommand call, which adds its entry to menu_. The entries
    // appear in the order of these calls.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu2"));
    MenuCommand("OpenFileinMJPEGViewer1", QStringLiteral("Avaa tiedosto MJPEG soittimeen"),
                [this] { commands_.OpenFileinMJPEGViewer1Click(); });
    // The action is kept in a member because SetProperties shows or hides it later. The file is
    // asked for when the entry is chosen, so it is the browser's current one at that moment.
    properties_action_ = MenuCommand("Properties1", QStringLiteral("Ominaisuudet..."), [this] {
        if (gate_ && !gate_()) return;
        if (properties_) properties_(browser_.CurrentFile());
    });
    properties_action_->setVisible(false);
    menu_->addSeparator();
    MenuCommand("CopySelectedPictures1", QStringLiteral("Kopioi valitut tiedostot..."),
                [this] { commands_.CopyMoveSelectedFiles(false); });
    MenuCommand("MoveSelectedPictures2", QStringLiteral("Siirrä valitut tiedostot..."),
                [this] { commands_.CopyMoveSelectedFiles(true); });
    MenuCommand("DeleteSelectedFiles1", QStringLiteral("Poista valitut tiedostot..."),
                [this] { commands_.DeleteSelectedDiskPictures1Click(); });
    grid_->SetPopupMenu(menu_);
}

// The command is captured by value: the reference ends with the constructor's call, but the action
// can be triggered as long as the page lives.
QAction* RecordingsTab::MenuCommand(const char* name, const QString& text, const std::function<void()>& command) {
    auto* action = menu_->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, command] { run_(command); });
    return action;
}

void RecordingsTab::SetSearch(std::function<void()> search) {
    search_ = std::move(search);
    search_button_->setVisible(static_cast<bool>(search_));
}

void RecordingsTab::SetProperties(std::function<void(const std::string&)> properties) {
    properties_ = std::move(properties);
    properties_action_->setVisible(static_cast<bool>(properties_));
}

// setChecked does not emit clicked, so the gate is not asked here, and the browser must be told
// directly. SetBoxes(true, false) leads to SetThumbnailsOn(false) and SetNewestFirst(false).
void RecordingsTab::SetBoxes(bool thumbnails_off, bool newest_first) {
    const QSignalBlocker b1(diskmanthumbsoff_), b2(sortnewfirst_);
    diskmanthumbsoff_->setChecked(thumbnails_off);
    sortnewfirst_->setChecked(newest_first);
    browser_.SetThumbnailsOn(!thumbnails_off);
    browser_.SetNewestFirst(newest_first);
}

// The browser gets the viewport width and the thumbnail setting before Refresh, so that it lists
// again with the values that hold now.
void RecordingsTab::Activate() {
    browser_.SetGridWidth(grid_->viewport()->width());
    grid_->setFocus();
    browser_.SetThumbnailsOn(!diskmanthumbsoff_->isChecked());
    browser_.Refresh();
}

void RecordingsTab::Deactivate() {
    browser_.StopLoading();
}

}  // namespace vdl::ui
