// The question about an unknown print service as a window shows it (offscreen), answered each way.
#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/trusted_hosts.h"
#include "platform/qt_interaction.h"
#include "support/qt_app.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Answers the next modal box by the button labelled `button`, or with Escape when it is empty;
// the box's text is kept and, when `picture` is set, its image saved there.
struct Answerer {
    // The last box's text and button labels, kept for the test to check after the asking call
    // returns.
    QString text;
    QStringList buttons;

    void answerNext(const QString& button, const QString& picture = {}) {
        // The zero-delay timer fires only once the modal box's own event loop runs, since the call
        // that shows the box blocks until it is answered; the lambda captures this, so the
        // Answerer must outlive that call.
        QTimer::singleShot(0, [this, button, picture] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            buttons.clear();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            if (!picture.isEmpty()) {
                EXPECT_TRUE(box->grab().save(picture));
            }
            if (button.isEmpty()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                // A box still open after Escape is closed with reject so the blocked call returns
                // and the test goes on.
                if (box->isVisible()) {
                    ADD_FAILURE() << "Escape left the question open";
                    box->reject();
                }
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) return b->click();
            // Without a matching button the box is rejected for the same reason.
            ADD_FAILURE() << "no button " << button.toStdString();
            box->reject();
        });
    }
};

TEST(TrustedHostQuestion, AnsweredEachWayInAWindow) {
    test::qtApp();
    test::TempDir dir;
    SetDataPaths(DataPathsIn(dir.path()));
    // The trusted-hosts variable is unset so no list from the environment allows the host
    // beforehand.
    test::ScopedEnv list(kTrustedHostsVariable, std::nullopt);
    // The Qt interaction shows the question as a real box; the previous interaction is restored at
    // the end.
    auto previous = platform::setInteraction(std::make_unique<platform::QtInteraction>());
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");

    struct Case {
        const char* button; // "" for Escape
        bool sent;
        bool allowedInThisRun;
        const char* written;
    };
    const Case cases[] = {
        {"Allow once", true, true, ""},
        {"Refuse", false, false, ""},
        {"", false, false, ""},
        {"Always allow", true, true, "evil.example:8080"},
    };
    Answerer answerer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts with nothing allowed for this run: Refuse and Escape must leave it so,
        // Allow once allows the host for the run only, and Always allow also writes it to the
        // settings.
        ForgetHostsAllowedForThisRun();
        answerer.answerNext(
            QString::fromUtf8(c.button),
            c.button[0] ? QString() : QStringLiteral(VX_BINARY_DIR "/screenshots/trusted-host-question.png"));
        EXPECT_EQ(ConfirmServiceHost("evil.example:8080", "GetTplList"), c.sent);
        EXPECT_TRUE(answerer.text.contains(QStringLiteral("evil.example:8080")));
        EXPECT_EQ(answerer.buttons.size(), 3);
        EXPECT_TRUE(answerer.buttons.contains(QStringLiteral("Allow once")));
        EXPECT_EQ(IsHostAllowed("evil.example:8080"), c.allowedInThisRun);
        EXPECT_EQ(ReadIniString("VXPRINT", "trusted_hosts", ""), c.written);
    }
    // Remembered: a new run sends without asking.
    ForgetHostsAllowedForThisRun();
    // After forgetting the run's allowances, the entry written by Always allow still allows the
    // host.
    EXPECT_TRUE(IsHostAllowed("evil.example:8080"));

    // Forgotten again so this run's allowance does not reach other code in the process.
    ForgetHostsAllowedForThisRun();
    platform::setInteraction(std::move(previous));
    SetDataPaths({});
}

} // namespace
} // namespace vx
