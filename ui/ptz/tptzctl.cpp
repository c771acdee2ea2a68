/*
 * Steers the current camera from a tool window with ten buttons, a preset list and the arrow keys.
 * The panel object decides which buttons work and which key text belongs to each input, and the
 * sender passes that text on. UpdateControls reloads the panel from the current camera's settings
 * and the model table, then brings the buttons and the list in line with it. It runs at each show
 * and has to be called again when the current camera changes.
 */
#include "ui/ptz/tptzctl.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "engine/ptz/ptzcamerasource.h"
#include "engine/settings/tmaincontext.h"

namespace vdl::ui {

using vdl::engine::PtzPanel;

namespace {

// Button n's place in the 3 x 4 grid and its arrow text.
struct ButtonPlace {
    int row, column;
    const char* text;
};
// Entry n - 1 belongs to button n: button 3 is {1, 2}, the right arrow at row 1, column 2. The
// order must match the panel's button numbers, or an arrow would send another button's key.
constexpr ButtonPlace kPlaces[PtzPanel::kButtons] = {
    {1, 0, "◀"}, {0, 1, "▲"}, {1, 2, "▶"}, {2, 1, "▼"}, {1, 1, "⌂"},
    {3, 0, "−"}, {3, 2, "+"}, {4, 0, "N"}, {4, 1, "A"}, {4, 2, "F"},
};

}  // namespace

int ArrowKeyCode(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Left: return PtzPanel::kKeyLeft;
        case Qt::Key_Up: return PtzPanel::kKeyUp;
        case Qt::Key_Right: return PtzPanel::kKeyRight;
        case Qt::Key_Down: return PtzPanel::kKeyDown;
        // Other keys give 0, which still goes to the panel; FormKeyDown sends nothing if the
        // answer is empty.
        default: return 0;
    }
}

Tptzctl::Tptzctl(vdl::engine::tmaincontext& context, vdl::engine::PtzCameraSource& cameras,
                 vdl::engine::PtzSender& sender, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      context_(context), cameras_(cameras), sender_(sender) {
    setObjectName(QStringLiteral("ptzctl"));
    setWindowTitle(QStringLiteral("PTZ"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int n = 1; n <= PtzPanel::kButtons; ++n) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        b->setToolTip(QString::fromUtf8(PtzPanel::Hint(n)));
        b->setText(QString::fromUtf8(kPlaces[n - 1].text));
        b->setMinimumSize(32, 28);
        // A click leaves the keyboard focus where it was, so the arrow keys go on steering.
        b->setFocusPolicy(Qt::NoFocus);
        // Stays disabled until UpdateControls has asked the panel what the camera supports.
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
        grid->addWidget(b, kPlaces[n - 1].row, kPlaces[n - 1].column);
        buttons_[static_cast<std::size_t>(n - 1)] = b;
    }
    layout->addLayout(grid);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboBox1"));
    // The list handles arrow keys itself, so the dialog's keyPressEvent cannot be relied on to see
    // them; the filter gets them first.
    combo_->installEventFilter(this);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) { ComboBox1Change(i); });
    layout->addWidget(combo_);
}

void Tptzctl::UpdateControls() {
    const int n = context_.CurrentCamera.load();
    // Camera numbers start at 1; a lower one means no camera, and the panel then gets null
    // settings.
    const auto camera = n >= 1 ? cameras_.Camera(n) : std::nullopt;
    const auto models = cameras_.Models();
    panel_.UpdateControls(models ? *models : vdl::engine::ModelTable(),
                          camera ? camera->settings.get() : nullptr);
    for (int i = 1; i <= PtzPanel::kButtons; ++i) SpeedButton(i).setEnabled(panel_.Enabled(i));
    // Clearing and refilling the list emits currentIndexChanged. Without this flag each refresh
    // would send a preset command and could move the camera.
    filling_ = true;
    combo_->clear();
    for (const std::string& entry : panel_.Presets()) combo_->addItem(QString::fromStdString(entry));
    if (combo_->count() > 0) combo_->setCurrentIndex(0);
    filling_ = false;
}

void Tptzctl::SpeedButtonClick(int n) {
    const std::string key = panel_.ButtonKey(n);
    if (!key.empty()) sender_.SendPtzKey(key);
}

void Tptzctl::ComboBox1Change(int index) {
    // An index of -1 means no entry is selected, and a negative model index leaves no model to
    // take the command template from.
    if (filling_ || index < 0 || panel_.ModelIndex() < 0) return;
    sender_.SendCommandKey(panel_.PresetTemplate(), panel_.PresetNumber(index));
}

void Tptzctl::FormKeyDown(int key_code) {
    const std::string key = panel_.ArrowKey(key_code);
    if (!key.empty()) sender_.SendPtzKey(key);
}

void Tptzctl::showEvent(QShowEvent* event) {
    UpdateControls();
    QDialog::showEvent(event);
}

void Tptzctl::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // Hiding with setVisible(false) does not pass through here, so the callback reports a close,
    // not a toggle by the owner's button.
    if (OnClosed) OnClosed();
}

void Tptzctl::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(ArrowKeyCode(event->key()));
    QDialog::keyPressEvent(event);
}

bool Tptzctl::eventFilter(QObject* watched, QEvent* event) {
    // The preset list's arrows steer too, and still move its selection.
    if (watched == combo_ && event->type() == QEvent::KeyPress)
        FormKeyDown(ArrowKeyCode(static_cast<QKeyEvent*>(event)->key()));
    return QDialog::eventFilter(watched, event);
}

}  // namespace vdl::ui
