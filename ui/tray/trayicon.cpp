/*
 * Puts an icon with a menu in the desktop's tray and turns presses into calls of the functions in
 * Commands. Create decides whether there is an icon at all; the constructor draws both images,
 * builds the menu and shows the icon. After that the owner reports the number of running cameras
 * through Update, and Activated handles presses.
 */
#include "ui/tray/trayicon.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include "engine/tray/traytip.h"

namespace vdl::ui {

namespace {

// The two images of "trayicons": a camera lit green while cameras run, grey when none does.
QIcon TrayImage(const QColor& lens) {
    QPixmap p(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the shapes are drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 40, 48));
    g.drawRoundedRect(2, 8, 22, 16, 3, 3);
    g.drawPolygon(QPolygon({QPoint(24, 12), QPoint(30, 8), QPoint(30, 24), QPoint(24, 20)}));
    g.setBrush(lens);
    g.drawEllipse(QPoint(13, 16), 5, 5);
    // The painter must let go of the pixmap before the icon takes a copy of it.
    g.end();
    return QIcon(p);
}

}  // namespace

std::unique_ptr<TrayIcon> TrayIcon::Create(bool wanted, Commands commands, QObject* parent) {
    if (!wanted || !QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<TrayIcon>(std::move(commands), parent);
}

TrayIcon::TrayIcon(Commands commands, QObject* parent)
    : QObject(parent), commands_(std::move(commands)), traypopup_(std::make_unique<QMenu>()) {
    setObjectName(QStringLiteral("TrayIcon"));
    // The two engine constants index images_, so they must stay 0 and 1 in some order.
    images_[vdl::engine::kTrayImageRunning] = TrayImage(QColor(0, 200, 0));
    images_[vdl::engine::kTrayImageStopped] = TrayImage(QColor(150, 150, 150));
    traypopup_->setObjectName(QStringLiteral("traypopup"));
    const auto item = [this](const char* name, const QString& text,
                             const std::function<void()>& command) {
        QAction* a = traypopup_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // The command is captured by value: the parameter is a reference that must not be relied
        // on once the constructor has returned. An empty function makes the item do nothing.
        connect(a, &QAction::triggered, this, [command] {
            if (command) command();
        });
    };
    item("ShowMiravell1", QStringLiteral("Palauta Vardolin"), commands_.restore);
    traypopup_->addSeparator();
    item("Startallwebcams2", QStringLiteral("Käynnistä kaikki kamerat"), commands_.start_all);
    item("Stopallwebcams2", QStringLiteral("Pysäytä kaikki kamerat"), commands_.stop_all);
    traypopup_->addSeparator();
    item("Exit2", QStringLiteral("Poistu"), commands_.exit);
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::Activated);
    // image_ starts at -1, so this first call sets an icon, which the tray needs before show.
    Update(0);
    icon_.show();
}

TrayIcon::~TrayIcon() {
    // Members are destroyed in reverse order, the menu before icon_, so the icon leaves the tray
    // first.
    icon_.hide();
}

void TrayIcon::Update(int running) {
    const int image = vdl::engine::TrayImage(running);
    icon_.setToolTip(QString::fromStdString(vdl::engine::TrayTip(running)));
    // The tip is renewed on every call, the icon only when the image index changes.
    if (image != image_) {
        image_ = image;
        icon_.setIcon(images_[image]);
    }
}

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    // Other reasons, such as a double or middle click, are dropped.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    if (commands_.to_front) commands_.to_front();
    // popup returns at once, and the chosen item's command runs later from its triggered signal.
    traypopup_->popup(QCursor::pos());
}

}  // namespace vdl::ui
