// Qt's own texts follow the user's locale, as the station program sets its application up:
// under LANG=fi_FI.UTF-8 a question's buttons and the key names are Finnish, under LANG=C
// English. Qt reads the locale once, at start, so each locale is a second run of this test
// program with its own environment.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include "ui/qtprompter.h"
#include "ui/stationapplication.h"

namespace {

constexpr const char* kExpectFinnish = "VDL_EXPECT_FINNISH";

int RunUnder(const QString& lang, bool finnish) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    // LANG alone, as a desktop session sets it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(name);
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(kExpectFinnish, finnish ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=QtTexts.DISABLED_QuestionAndKeyNames")});
    if (!child.waitForFinished(120000)) return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

TEST(QtTexts, FollowTheUsersLocale) {
    EXPECT_EQ(RunUnder(QStringLiteral("fi_FI.UTF-8"), true), 0);
    EXPECT_EQ(RunUnder(QStringLiteral("C"), false), 0);
}

TEST(QtTexts, DISABLED_QuestionAndKeyNames) {
    const bool finnish = qEnvironmentVariableIntValue(kExpectFinnish) == 1;
    vdl::ui::PrepareStationApplication(*qApp);

    // The question as the operator gets it: read its buttons, then answer "No" by its button.
    QStringList buttons;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    vdl::ui::QtPrompter prompter;
    const auto answer = prompter.Ask("Määritettyjä kameroita ei ole. Haluaisitko luoda sellaisen nyt?",
                                     vdl::ui::MessageKind::Information, vdl::ui::Buttons::YesNo);
    EXPECT_EQ(answer, vdl::ui::Answer::No);
    buttons.sort();
    const QKeySequence shift_delete(Qt::SHIFT | Qt::Key_Delete);
    const QString key = shift_delete.toString(QKeySequence::NativeText);
    if (finnish) {
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Ei"), QStringLiteral("Kyllä")}));
        EXPECT_EQ(key, QStringLiteral("Vaihto+Del")) << key.toStdString();
    } else {
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
        EXPECT_EQ(key, QStringLiteral("Shift+Del"));
    }
}

}  // namespace
