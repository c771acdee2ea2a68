#pragma once
// "Liity Vardolin postituslistaan": joining or leaving the mailing list, or a comment to the
// maker, as one mail from the typed address. The mail goes out on a thread of its own while
// the form waits with the line "Odota... lähettää..." and the main thread keeps serving.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <string>

#include "engine/contact/mailinglistmessage.h"
#include "engine/contact/siteaddresses.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kMailSentText = "Kysymykset ja kommentit on lähetetty.";
inline constexpr const char* kMailFailedText =
    "Kysymysten ja kommenttien lähetys ei onnistu. Varmista että olet kytkeytynyt Internettiin. "
    "Jos sinulla on vielä ongelmia, ota meihin suoraan yhteyttä sähköpostitse osoitteeseen ";

class Tjoinmail final : public QDialog {
    Q_OBJECT

  public:
    Tjoinmail(vdl::engine::SiteAddresses sites, Prompter& prompter, QWidget* parent = nullptr);

    // Selects the kind's radio button and shows the form modally.
    void Run(vdl::engine::MailingListKind kind);
    // "Lähetä": checks the address, sends and closes the form (not when the address is
    // refused).
    void OKBtnClick();

    QLineEdit& AddressField() { return *Edit1_; }
    QPlainTextEdit& CommentBox() { return *Memo1_; }
    void SelectKind(vdl::engine::MailingListKind kind);

  private:
    vdl::engine::MailingListKind Kind() const;

    vdl::engine::SiteAddresses sites_;
    Prompter& prompter_;
    QRadioButton* RadioButton1_ = nullptr;
    QRadioButton* RadioButton2_ = nullptr;
    QRadioButton* RadioButton3_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    QPlainTextEdit* Memo1_ = nullptr;
    QLabel* WaitLabel_ = nullptr;
    bool sending_ = false;
};

}  // namespace vdl::ui
