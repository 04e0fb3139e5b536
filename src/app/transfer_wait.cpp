/*
 * Waits for a running transfer while the window's events keep flowing. waitFor polls the transfer
 * every 15 ms and processes events between polls. Once kQuietTime has passed, it opens an
 * application-modal busy dialog whose Cancel cancels the transfer and whose label shows the bytes
 * received. ReceivedText formats a byte count for this dialog and for the terminal progress line.
 */
#include "app/transfer_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>

#include <memory>

namespace vx::app {

QString ReceivedText(std::uint64_t bytes) {
    // Default locale, one decimal, base 1024: 1536 bytes come out as 1.5 kB.
    return WindowTransferWatch::tr("Received %1")
        .arg(QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat));
}

void WindowTransferWatch::waitFor(RunningTransfer& transfer) {
    constexpr std::chrono::milliseconds kInterval{15};
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> box;
    // waitEnd is true once the transfer has ended; leaving the loop destroys the dialog with
    // `box`.
    while (!transfer.waitEnd(kInterval)) {
        if (!box && clock.elapsed() >= kQuietTime.count()) {
            // A range of 0 to 0 gives a busy indicator. With auto reset and auto close off, the
            // dialog goes away only when `box` is destroyed. A minimum duration of 0 shows it at
            // once, since the quiet time has already passed.
            box = std::make_unique<QProgressDialog>(tr("Waiting for the print service…"), tr("Cancel"), 0, 0,
                                                    QApplication::activeWindow());
            box->setWindowModality(Qt::ApplicationModal);
            box->setAutoReset(false);
            box->setAutoClose(false);
            box->setMinimumDuration(0);
            box->show();
        }
        // Cancel is asked of the transfer once; the loop still waits until the transfer actually
        // ends.
        if (box && box->wasCanceled() && !transfer.cancelled()) transfer.cancel();
        if (box && transfer.bytesReceived() > 0)
            box->setLabelText(tr("Waiting for the print service…") + QLatin1Char('\n') +
                              ReceivedText(transfer.bytesReceived()));
        // Until the modal box shows, clicks wait: a window's command must not start another
        // request while its own still runs.
        QCoreApplication::processEvents(box ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace vx::app
