/*
 * Holds the cancel flag shared by the signal handler and every RunningTransfer::cancelled, plus
 * each thread's current watch, which TransferWatchScope sets and restores. TickingTransferWatch
 * waits in kInterval slices and ticks between them.
 */
#include "net/transfer.h"

#include <csignal>

namespace vx {

namespace {

std::atomic<bool> signalCancel{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

thread_local TransferWatch* currentWatch = nullptr;

extern "C" void raiseCancelFromSignal(int) {
    signalCancel.store(true, std::memory_order_relaxed);
}

} // namespace

void CancelOnSignals() {
    struct sigaction action {};
    action.sa_handler = raiseCancelFromSignal;
    sigemptyset(&action.sa_mask);
    // The first signal cancels; should the program not end, the next one ends it.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RaiseSignalCancel() noexcept {
    signalCancel.store(true, std::memory_order_relaxed);
}

bool SignalCancelRaised() noexcept {
    return signalCancel.load(std::memory_order_relaxed);
}

void ClearSignalCancel() noexcept {
    signalCancel.store(false, std::memory_order_relaxed);
}

void RunningTransfer::cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    wake();
}

// Scopes nest: each one restores the watch it replaced, down to null.
TransferWatchScope::TransferWatchScope(TransferWatch& watch) : previous_(currentWatch) {
    currentWatch = &watch;
}

TransferWatchScope::~TransferWatchScope() {
    currentWatch = previous_;
}

TransferWatch* CurrentTransferWatch() {
    return currentWatch;
}

void TickingTransferWatch::waitFor(RunningTransfer& transfer) {
    while (!transfer.waitEnd(kInterval))
        if (!transfer.cancelled() && !tick_(transfer.bytesReceived())) transfer.cancel();
    // A cancelled end only sets the flag; any other end gets one last tick with the final byte
    // count.
    if (transfer.cancelled())
        cancelledOne_ = true;
    else
        tick_(transfer.bytesReceived()); // the last figure, before the reply is read
}

} // namespace vx
