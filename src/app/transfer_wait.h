#pragma once
// How the program's windows wait for a request (template list, settings panel's service check,
// designer): the windows keep repainting; a request that takes longer than a moment gets a modal
// box with the bytes received and Cancel, which also keeps clicks off the window beneath it until
// the request has ended.
#include "net/transfer.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdint>

namespace vx::app {

// "Received 1.2 MB": the bytes of a reply so far, as the progress texts show them.
QString ReceivedText(std::uint64_t bytes);

class WindowTransferWatch : public TransferWatch {
    Q_DECLARE_TR_FUNCTIONS(WindowTransferWatch)
  public:
    // How long a request runs before its box shows: quick replies show nothing.
    static constexpr std::chrono::milliseconds kQuietTime{400};
    void waitFor(RunningTransfer& transfer) override;
};

} // namespace vx::app
