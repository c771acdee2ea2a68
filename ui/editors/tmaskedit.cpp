/*
 * Lets the operator paint a mask over a camera's picture and save it as mask.bmp in the given data
 * folder. Open builds a MaskEditorState from the picture; the mouse callbacks and tool buttons
 * change that state, and Redraw shows its current view. Handlers do nothing while there is no
 * state. Leaving by the close box, Esc or "Peru" passes FormCloseQuery, which offers to save
 * unsaved changes, while closing_ keeps the question from being asked twice.
 */
#include "ui/editors/tmaskedit.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarms/editors/motionbitmapfiles.h"
#include "platform/guard.h"
#include "ui/editors/editorimage.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

}  // namespace

Tmaskedit::Tmaskedit(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("maskedit"));
    setWindowTitle(QStringLiteral("Maskin editori"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    maskbtn_ = Button(this, "maskbtn", QStringLiteral("Maski"), QStringLiteral("Maski"));
    unmaskbtn_ = Button(this, "unmaskbtn", QStringLiteral("Poista maski"), QStringLiteral("Poista maski"));
    for (QToolButton* b : {maskbtn_, unmaskbtn_}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        bar->addWidget(b);
    }
    auto* clear = Button(this, "clearbtn", QStringLiteral("Tyhjennä"), QStringLiteral("Tyhjennä maski"));
    auto* refresh = Button(this, "refreshbtn", QStringLiteral("Palauta"),
                           QStringLiteral("Palauta viimeksi tallennettu maski"));
    auto* save = Button(this, "savebtn", QStringLiteral("Tallenna"),
                        QStringLiteral("Tallenna maski ja poistu"));
    auto* cancel = Button(this, "cancelbtn", QStringLiteral("Peru"), QStringLiteral("Peru"));
    for (QToolButton* b : {clear, refresh, save, cancel}) bar->addWidget(b);
    top->addLayout(bar);
    auto* brushes = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        const int size = vdl::alarms::MaskEditorState::kBrushSizes[i];
        // Index 0 becomes "ToolButton1" and index 4 "ToolButton5", while the click handler below
        // gets the zero-based index, copied into its lambda.
        const std::string name = "ToolButton" + std::to_string(i + 1);
        brushes_[i] = Button(this, name.c_str(), QString::number(size), QStringLiteral("Työkalun koko"));
        brushes_[i]->setCheckable(true);
        brushes_[i]->setAutoExclusive(true);
        brushes->addWidget(brushes_[i]);
        connect(brushes_[i], &QToolButton::clicked, this, [this, i] { ToolButton1Click(i); });
    }
    brushes->addWidget(new QLabel(QStringLiteral("  < Brush Size")));
    brushes->addStretch();
    top->addLayout(brushes);
    Image1_ = new EditorImage(this);
    top->addWidget(Image1_);
    Image1_->OnDown = [this](int x, int y, bool left) {
        if (!state_) return;
        state_->MouseDown(x, y, left);
        Redraw();
    };
    Image1_->OnMove = [this](int x, int y) {
        if (!state_) return;
        state_->MouseMove(x, y);
        Redraw();
    };
    // A release triggers no redraw, so a change made to the view in MouseUp would stay unseen
    // until the next Redraw.
    Image1_->OnUp = [this](bool left) {
        if (state_) state_->MouseUp(left);
    };
    connect(maskbtn_, &QToolButton::clicked, this, [this] { maskbtnClick(); });
    connect(unmaskbtn_, &QToolButton::clicked, this, [this] { unmaskbtnClick(); });
    connect(clear, &QToolButton::clicked, this, [this] { clearbtnClick(); });
    connect(refresh, &QToolButton::clicked, this, [this] { refreshbtnClick(); });
    connect(save, &QToolButton::clicked, this, [this] { savebtnClick(); });
    connect(cancel, &QToolButton::clicked, this, [this] { cancelbtnClick(); });
}

Tmaskedit::~Tmaskedit() = default;

bool Tmaskedit::Open(const std::string& data_folder, const std::string& camera_folder,
                     bool turn) {
    // Without a picture there is nothing to paint over: the method returns before it touches the
    // state or the flags.
    auto picture = EditorPicture(prompter_, camera_folder, turn);
    if (!picture) return false;
    state_ = std::make_unique<vdl::alarms::MaskEditorState>(
        std::move(*picture), std::filesystem::path(data_folder) / "mask.bmp");
    // Both flags are reset for each opening, since a value left from an earlier one would report a
    // save that did not happen or skip the question on closing.
    saved_ = false;
    closing_ = false;
    maskbtn_->setChecked(true);
    brushes_[2]->setChecked(true);
    Redraw();
    return true;
}

bool Tmaskedit::EditMask(const std::string& data_folder, const vdl::engine::twebcam& camera) {
    if (!Open(data_folder, camera.CameraFolder(), camera.Settings()->Turn())) return false;
    // A mask saved before the station's close stays saved; the caller acts on nothing then.
    const bool open = RunModal(*this).has_value();
    state_.reset();  // the mask goes when the editor closes
    // The modal result's own value is not looked at: answering "Yes" to the closing question saves
    // and then rejects the dialog, yet that still counts as saved.
    return open && saved_;
}

void Tmaskedit::Redraw() {
    if (state_) Image1_->SetPicture(state_->View());
}

void Tmaskedit::maskbtnClick() {
    if (state_) state_->SetTool(vdl::alarms::MaskTool::Mask);
}

void Tmaskedit::unmaskbtnClick() {
    if (state_) state_->SetTool(vdl::alarms::MaskTool::Unmask);
}

void Tmaskedit::clearbtnClick() {
    if (!state_) return;
    state_->Clear();
    Redraw();
}

void Tmaskedit::refreshbtnClick() {
    if (!state_) return;
    state_->Restore();
    Redraw();
}

void Tmaskedit::ToolButton1Click(int index) {
    if (state_ && index >= 0 && index < 5)
        state_->SetBrushSize(vdl::alarms::MaskEditorState::kBrushSizes[index]);
}

bool Tmaskedit::Save() {
    // A failed write arrives here as an error text, not as an exception; saved_ stays as it was,
    // and the false result lets both callers keep the window open.
    if (auto error = vdl::platform::GuardCommand([this] { state_->Save(); })) {
        prompter_.ShowMessage(vdl::alarms::kBitmapSaveFailed + *error, MessageKind::Error);
        return false;
    }
    saved_ = true;
    return true;
}

void Tmaskedit::savebtnClick() {
    if (!state_ || !Save()) return;
    // Set first, so that a close event during or after accept() passes FormCloseQuery without a
    // question.
    closing_ = true;
    accept();
}

void Tmaskedit::cancelbtnClick() { reject(); }

bool Tmaskedit::FormCloseQuery() {
    // No question when nothing is open, the closing is already settled or the mask is unchanged.
    if (!state_ || closing_ || !state_->Changed()) return true;
    switch (prompter_.Ask(vdl::alarms::kMaskChangedQuestion, MessageKind::Information,
                          Buttons::YesNoCancel)) {
        case Answer::Yes:
            // "Yes" closes only if the save worked; after a failure the window stays with the mask
            // still in it.
            return Save();
        case Answer::No:
            return true;
        default:
            return false;
    }
}

void Tmaskedit::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        // QDialog::closeEvent calls reject() on a visible dialog, which is overridden here; with
        // closing_ set, that second pass through FormCloseQuery returns at once instead of asking
        // again.
        closing_ = true;
        event->accept();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void Tmaskedit::reject() {
    if (!FormCloseQuery()) return;
    closing_ = true;
    QDialog::reject();
}

}  // namespace vdl::ui
