// A window's request that takes long (the template list's, the settings panel's service check):
// the window's events keep running, a box with the bytes received and Cancel shows after a moment,
// and its Cancel ends the request at once, silently. A screenshot of the box goes to the build
// folder for a person to look at.
#include "app/transfer_wait.h"
#include "net/http_client.h"
#include "net/raw_server.h"
#include "net/reply.h"
#include "support/fresh_process.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace vx;

TEST(WindowTransferWatch, ALongRequestGetsABoxWhoseCancelEndsItAtOnce) {
    test::qtApp();
    test::TempDir dir;
    test::FreshProcess process(dir.path());
    test::ScopedScriptedInteraction ui;
    // A long reply at a few KB/s.
    test::RawServer slow(
        [](const std::string&) { return test::RawServer::response("200 OK", std::string(1 << 20, 'x')); });
    slow.pace(256, std::chrono::milliseconds(50));
    app::WindowTransferWatch watch;
    const TransferWatchScope scope(watch);

    constexpr int kTickMs = 50;
    int ticks = 0;
    QElapsedTimer clock;
    std::optional<qint64> boxAt, cancelledAt;
    QString label;
    QImage screenshot;
    QTimer ticker;
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!box || cancelledAt) return;
        if (!boxAt) boxAt = clock.elapsed();
        if (clock.elapsed() - *boxAt < 300) return; // the box stays up while the request runs
        label = box->labelText();
        screenshot = box->grab().toImage();
        cancelledAt = clock.elapsed();
        box->findChild<QPushButton*>()->click();
    });
    ticker.start();
    clock.start();
    TVXHttp http;
    ASSERT_TRUE(http.Init(slow.host()));
    const std::string text = http.DoPost("http://" + slow.host() + "/list", "a=1");
    const qint64 endedAt = clock.elapsed();
    ticker.stop();

    ASSERT_TRUE(cancelledAt) << "no box with Cancel";
    EXPECT_GE(*boxAt, app::WindowTransferWatch::kQuietTime.count() - kTickMs); // not for a quick reply
    EXPECT_GE(ticks, static_cast<int>(*cancelledAt / kTickMs / 2));            // the events ran meanwhile
    EXPECT_LT(endedAt - *cancelledAt, 200);
    EXPECT_FALSE(HttpMessage(text));
    EXPECT_TRUE(IsCancelledFailure(text));
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the box is gone
    // The bytes so far, in the words of the progress texts.
    EXPECT_TRUE(label.contains(app::ReceivedText(0).section(QLatin1Char(' '), 0, 0))) << label.toStdString();
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    screenshot.save(VX_BINARY_DIR "/screenshots/request_box.png");
}

TEST(ReceivedText, TheBytesSoFarInTheUnitThatFits) {
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{512, "Received 512 bytes"}, {5400, "Received 5.3 kB"}, {1258291, "Received 1.2 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(app::ReceivedText(c.bytes).toStdString(), c.text);
    QLocale::setDefault(previous);
}
