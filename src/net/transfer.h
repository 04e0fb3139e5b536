#pragma once
// A request never holds up the thread that asked for it: the transfer moves on in short slices
// (libcurl's multi interface) and between them the thread does what its TransferWatch says: a
// window handles its events, shows the bytes received and may cancel. A cancel (also Ctrl-C in a
// terminal) aborts the transfer at once instead of at its time-out. One path for windows and
// --batch: only the watch differs.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace vx {

// The reason of a FailureText that ends a cancelled request. HttpMessage shows no box for it:
// the user knows.
inline constexpr const char* kCancelledReason = "Cancelled by the user";

// Makes SIGINT and SIGTERM cancel the running request and the job (--batch, --doctor): the
// handler only raises a flag. A second signal ends the program as without a handler.
void CancelOnSignals();
// The flag the handler raises (also for tests, which raise it without a signal).
void RaiseSignalCancel() noexcept;
bool SignalCancelRaised() noexcept;
void ClearSignalCancel() noexcept;

// A request on its way, as the waiting thread sees it. cancel() may be called from any thread.
class RunningTransfer {
  public:
    // Bytes of the reply received so far (as they came over the wire).
    std::uint64_t bytesReceived() const { return received_.load(std::memory_order_relaxed); }
    // Aborts the transfer at once; it ends as cancelled.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed) || SignalCancelRaised(); }
    // Moves the transfer on for up to `timeout` (the thread sleeps while nothing arrives); true
    // once it has ended.
    virtual bool waitEnd(std::chrono::milliseconds timeout) = 0;

  protected:
    RunningTransfer() = default;
    ~RunningTransfer() = default;
    // Ends a wait in progress early, so that a cancel from another thread is seen at once.
    virtual void wake() = 0;

    std::atomic<std::uint64_t> received_{0};
    std::atomic<bool> cancelled_{false};
};

// How a thread spends the time its requests take. Installed for the thread by TransferWatchScope;
// without one the thread just waits (the transfer still ends at once on a signal's cancel).
// While a watch handles events, a command of the thread must not start another request on the
// same client.
class TransferWatch {
  public:
    virtual ~TransferWatch() = default;
    // Returns once `transfer` has ended; may cancel it on the way.
    virtual void waitFor(RunningTransfer& transfer) = 0;
};

// While alive: `watch` is how this thread waits for its requests; the previous one afterwards.
class TransferWatchScope {
  public:
    explicit TransferWatchScope(TransferWatch& watch);
    ~TransferWatchScope();
    TransferWatchScope(const TransferWatchScope&) = delete;
    TransferWatchScope& operator=(const TransferWatchScope&) = delete;

  private:
    TransferWatch* previous_;
};

// The watch of the calling thread; null when none is installed.
TransferWatch* CurrentTransferWatch();

// A watch that hears from the transfer at short intervals on the waiting thread: `tick` gets the
// bytes received so far and returns false to cancel. For watchers that handle their own events
// between two ticks (the print job's progress, the terminal line).
class TickingTransferWatch : public TransferWatch {
  public:
    static constexpr std::chrono::milliseconds kInterval{20};
    explicit TickingTransferWatch(std::function<bool(std::uint64_t received)> tick)
        : tick_(std::move(tick)) {}
    void waitFor(RunningTransfer& transfer) override;
    // A transfer waited for here ended cancelled.
    bool cancelledOne() const { return cancelledOne_; }

  private:
    std::function<bool(std::uint64_t)> tick_;
    bool cancelledOne_ = false;
};

} // namespace vx
