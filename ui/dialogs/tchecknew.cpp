/*
 * Shows a version check from its start to its outcome. Run resets the window, shows it and calls
 * start_ with a callback; that callback brings the outcome to ShowOutcome, which fills the labels
 * and releases the close button. The window can be run again, and run_ tells the answers of
 * different runs apart.
 */
#include "ui/dialogs/tchecknew.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vdl::ui {

Tchecknew::Tchecknew(std::function<void(std::function<void(const Outcome&)>)> start,
                     std::function<void()> open_page, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      start_(std::move(start)),
      open_page_(std::move(open_page)) {
    setObjectName(QStringLiteral("checknew"));
    setWindowTitle(QStringLiteral("Vardolin - Uuden version tarkistus"));
    auto* layout = new QVBoxLayout(this);
    // Loops over the addresses of the two members, so each label is created, styled and stored in
    // one place.
    for (QLabel** label : {&Label1_, &Label2_}) {
        *label = new QLabel(this);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setTextFormat(Qt::PlainText);
        (*label)->setWordWrap(true);
        // Starts from the label's own font, which keeps the family and size of the desktop's
        // style.
        QFont bold = (*label)->font();
        bold.setBold(true);
        (*label)->setFont(bold);
        layout->addWidget(*label);
    }
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_->setObjectName(QStringLiteral("Label2"));
    auto* buttons = new QHBoxLayout;
    DownloadBtn_ = new QPushButton(QStringLiteral("Lataussivu..."), this);
    DownloadBtn_->setObjectName(QStringLiteral("DownloadBtn"));
    CloseBtn_ = new QPushButton(QStringLiteral("Sulje"), this);
    CloseBtn_->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addStretch();
    buttons->addWidget(DownloadBtn_);
    buttons->addWidget(CloseBtn_);
    layout->addLayout(buttons);
    connect(CloseBtn_, &QPushButton::clicked, this, [this] {
        hide();
        close();
    });
    // Opening the page leaves this window open.
    connect(DownloadBtn_, &QPushButton::clicked, this, [this] {
        if (open_page_) open_page_();
    });
}

void Tchecknew::Run() {
    // Each run keeps its own number. If run 1 answers after run 2 has begun, 1 no longer equals
    // run_ and the late outcome is dropped.
    const int run = ++run_;
    Label1_->setText(QString::fromUtf8(kCheckingText));
    Label2_->clear();
    // Stays disabled until an outcome of this run arrives, so start_ has to report failures as
    // well.
    CloseBtn_->setEnabled(false);
    DownloadBtn_->hide();
    waiting_ = true;
    show();
    raise();
    // Comes last: start_ may answer before it returns, and the resets above would then wipe out
    // that outcome. The callback refers to this dialog, so the dialog must still exist when it is
    // called.
    start_([this, run](const Outcome& outcome) {
        if (run == run_) ShowOutcome(outcome);
    });
}

void Tchecknew::ShowOutcome(const Outcome& outcome) {
    waiting_ = false;
    switch (outcome.result) {
        case vdl::engine::VersionResult::kNewer:
            Label1_->setText(QString::fromUtf8(kNewerText));
            // The reply is shown only for a newer version; in the other cases the second label
            // stays as Run cleared it and the download button stays hidden.
            Label2_->setText(QString::fromUtf8(outcome.reply.data(),
                                               static_cast<qsizetype>(outcome.reply.size())));
            DownloadBtn_->show();
            break;
        case vdl::engine::VersionResult::kNotNewer:
            Label1_->setText(QString::fromUtf8(kLatestText));
            break;
        case vdl::engine::VersionResult::kFailed:
            Label1_->setText(QString::fromUtf8(kCheckFailedText));
            break;
    }
    // Done for every result, so the operator can close the window after a failed check too.
    CloseBtn_->setEnabled(true);
}

}  // namespace vdl::ui
