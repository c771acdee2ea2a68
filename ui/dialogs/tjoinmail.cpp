/*
 * Builds the mailing list form and sends one mail from it. The checked radio button holds the
 * kind: SelectKind sets it, and Kind reads it back when the mail is made. OKBtnClick checks the
 * address, builds the message, gives it to a sender thread and waits in a nested event loop until
 * the callback brings the result. The form therefore stays alive to events during the send, and
 * sending_ marks that time.
 */
#include "ui/dialogs/tjoinmail.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "platform/thread/mainthread.h"
#include "ui/dialogs/mailinglistsend.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using vdl::engine::MailingListKind;

// The prompter is kept by reference and must outlive the form.
Tjoinmail::Tjoinmail(vdl::engine::SiteAddresses sites, Prompter& prompter, QWidget* parent)
    : QDialog(parent), sites_(std::move(sites)), prompter_(prompter) {
    setObjectName(QStringLiteral("joinmail"));
    setWindowTitle(QStringLiteral("Liity Vardolin postituslistaan"));
    auto* layout = new QVBoxLayout(this);
    RadioButton1_ = new QRadioButton(QStringLiteral("Liity postituslistaan"), this);
    RadioButton2_ = new QRadioButton(QStringLiteral("Jätä postituslista"), this);
    RadioButton3_ = new QRadioButton(QStringLiteral("Lähetä kommentti"), this);
    RadioButton1_->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2_->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3_->setObjectName(QStringLiteral("RadioButton3"));
    for (auto* r : {RadioButton1_, RadioButton2_, RadioButton3_}) layout->addWidget(r);
    layout->addWidget(new QLabel(QStringLiteral("Sähköpostiosoitteesi :"), this));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1_);
    layout->addWidget(new QLabel(QStringLiteral("Kommentti (vapaaehtoinen)"), this));
    Memo1_ = new QPlainTextEdit(this);
    Memo1_->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1_, 1);
    WaitLabel_ = new QLabel(QStringLiteral("Odota... lähettää..."), this);
    WaitLabel_->setObjectName(QStringLiteral("WaitLabel"));
    WaitLabel_->hide();
    layout->addWidget(WaitLabel_);
    auto* buttons = new QHBoxLayout;
    auto* send = new QPushButton(QStringLiteral("Lähetä"), this);
    send->setObjectName(QStringLiteral("OKBtn"));
    auto* close = new QPushButton(QStringLiteral("Sulje"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &Tjoinmail::OKBtnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Radio buttons of one parent exclude each other, so one checked here means that one stays
    // checked and Kind has an answer even without Run.
    RadioButton1_->setChecked(true);
}

// Whatever is neither join nor leave selects the comment button, matching the fall-through in
// Kind.
void Tjoinmail::SelectKind(MailingListKind kind) {
    (kind == MailingListKind::kJoin    ? RadioButton1_
     : kind == MailingListKind::kLeave ? RadioButton2_
                                       : RadioButton3_)
        ->setChecked(true);
}

MailingListKind Tjoinmail::Kind() const {
    if (RadioButton1_->isChecked()) return MailingListKind::kJoin;
    if (RadioButton2_->isChecked()) return MailingListKind::kLeave;
    return MailingListKind::kComment;
}

void Tjoinmail::Run(MailingListKind kind) {
    SelectKind(kind);
    RunModal(*this);
}

void Tjoinmail::OKBtnClick() {
    // The nested loop below can bring a second call while the first still waits; it must not start
    // another send.
    if (sending_) return;
    const std::string address = Edit1_->text().toStdString();
    if (auto problem = vdl::engine::MailAddressProblem(address)) {
        prompter_.ShowMessage(*problem, MessageKind::Warning);
        Edit1_->setFocus();
        return;
    }
    std::vector<std::string> lines;
    const QString comment = Memo1_->toPlainText();
    // Splitting an empty text would give one empty line, so an empty comment passes no lines at
    // all.
    if (!comment.isEmpty())
        for (const auto& l : comment.split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
    // The message is complete before the wait begins, so typing in the form during the send does
    // not change it.
    const std::string message =
        vdl::engine::MailingListMessage(Kind(), address, sites_.mailing_list, lines);

    // The wait below serves the window's events: "Lähetä" stays disabled until the answer.
    sending_ = true;
    // Found by the object name given in the constructor; the two must stay the same, as the result
    // is used without a null test.
    auto* send = findChild<QPushButton*>(QStringLiteral("OKBtn"));
    send->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitLabel_->show();
    // The callback holds references to result and wait, so both are declared outside the block and
    // outlive the sender.
    std::optional<vdl::alarms::SmtpSendResult> result;
    QEventLoop wait;
    {
        auto sender = vdl::platform::MakeOwnedThread<MailingListSend>(
            vdl::alarms::SmtpAccount{sites_.mail_server, "", "", address},
            std::vector<std::string>{sites_.mailing_list}, message,
            [&result, &wait](const vdl::alarms::SmtpSendResult& r) {
                // The result is stored before the quit. A quit that comes before exec has no
                // effect, and the stored result is then what keeps the wait from starting.
                result = r;
                wait.quit();
            });
        sender->Resume();
        // The hand-off of the result is served by the main thread's loop.
        if (!result) wait.exec();
    }
    // The cursor, label and button are put back before the outcome is looked at, so every way out
    // below leaves the form as it was.
    QApplication::restoreOverrideCursor();
    WaitLabel_->hide();
    send->setEnabled(true);
    sending_ = false;
    // The station's close ended the wait: no answer is told, the window is already ending.
    if (CloseBegun()) return;
    // A wait that ended with no result is told as a failure too, with nothing before the line
    // break. The contact address completes the sentence of kMailFailedText.
    if (result && result->sent)
        prompter_.ShowMessage(kMailSentText, MessageKind::Information);
    else
        prompter_.ShowMessage((result ? result->error : std::string()) + "\n" + kMailFailedText +
                                  sites_.contact,
                              MessageKind::Error);
    // The form closes after a failed send as well; a refused address has returned earlier.
    accept();
}

}  // namespace vdl::ui
