#pragma once
// A request runs on a thread of its own while the thread that asked for it waits in a way it
// chooses (a TransferWatch): a window keeps handling its events, shows the bytes received and may
// cancel; a cancel (also Ctrl-C in a terminal) aborts the transfer at once instead of at its
// time-out. One path for windows and --batch: only the wait differs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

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

// A request on its way, as the waiting thread sees it. Everything here may be called from any
// thread.
class RunningTransfer {
  public:
    // Bytes of the reply received so far (as they came over the wire).
    std::uint64_t bytesReceived() const { return received_.load(std::memory_order_relaxed); }
    // Aborts the transfer at once; it ends as cancelled.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed) || SignalCancelRaised(); }
    // Waits up to `timeout` for the transfer to end; true when it has ended.
    bool waitEnd(std::chrono::milliseconds timeout);
    bool ended() const;

  protected:
    RunningTransfer() = default;
    ~RunningTransfer() = default;
    void markEnded();
    // Wakes the transfer's thread so that it sees the cancel without waiting for its next poll.
    virtual void wake() = 0;

    std::atomic<std::uint64_t> received_{0};
    std::atomic<bool> cancelled_{false};

  private:
    mutable std::mutex mutex_;
    std::condition_variable endedSignal_;
    bool ended_ = false;
};

// How a thread spends the time its requests take. Installed for the thread by TransferWatchScope;
// without one the thread just waits (the transfer still ends at once on a signal's cancel).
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
