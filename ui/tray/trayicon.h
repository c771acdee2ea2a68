#pragma once
// The station's icon in the desktop's tray and its menu "traypopup": "Palauta Vardolin",
// "Käynnistä kaikki kamerat", "Pysäytä kaikki kamerat", "Poistu". A left or right press opens
// the menu at the cursor; a double click does nothing more. The icon exists only when the
// settings ask for it and the desktop has a tray: without a tray host there is no icon, and
// the station behaves as with the icon off.
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace vdl::ui {

class TrayIcon final : public QObject {
    Q_OBJECT

  public:
    struct Commands {
        std::function<void()> restore;    // "Palauta Vardolin"
        std::function<void()> start_all;  // "Käynnistä kaikki kamerat"
        std::function<void()> stop_all;   // "Pysäytä kaikki kamerat"
        std::function<void()> exit;       // "Poistu"
        std::function<void()> to_front;   // the main window to the foreground before the menu
    };

    // Null when wanted is false or no tray is available.
    static std::unique_ptr<TrayIcon> Create(bool wanted, Commands commands,
                                            QObject* parent = nullptr);
    TrayIcon(Commands commands, QObject* parent);
    ~TrayIcon() override;

    // Tip and image for the number of running cameras.
    void Update(int running);
    int ImageIndex() const { return image_; }
    QString Tip() const { return icon_.toolTip(); }
    QMenu& Popup() { return *traypopup_; }
    QSystemTrayIcon& Icon() { return icon_; }
    // The press on the icon (TrayIconMessage).
    void Activated(QSystemTrayIcon::ActivationReason reason);

  private:
    Commands commands_;
    QSystemTrayIcon icon_;
    std::unique_ptr<QMenu> traypopup_;
    QIcon images_[2];
    int image_ = -1;
};

}  // namespace vdl::ui
