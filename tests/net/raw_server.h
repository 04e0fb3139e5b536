/*
 * Runs a loopback HTTP peer whose replies a test scripts byte for byte. The constructor binds a
 * free port on 127.0.0.1. In Answer mode it also starts a thread that takes one connection at a
 * time: it reads the whole request, records it, then sends the responder's bytes, optionally paced
 * and followed by a repeated tail. The settings and the request log share one mutex, so a test can
 * read requests or change pacing while the thread runs. The destructor signals the thread through
 * a pipe, joins it, and only then closes the sockets.
 */
#pragma once
// A scripted HTTP peer on 127.0.0.1 for the failure cases: it reads each request and answers with
// exactly the bytes a test gives (any status, garbage, a cut-off body), slowly, or never at all.
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vx::test {

class RawServer {
  public:
    using Responder = std::function<std::string(const std::string& request)>;
    // Answer serves on a thread; NeverAnswer starts no thread, so clients connect through the
    // kernel backlog but never receive a byte.
    enum class Mode { Answer, NeverAnswer };

    // Binding port 0 lets the kernel pick a free port; getsockname then reads the chosen port back
    // into addr, and host() reports it.
    explicit RawServer(Responder respond, Mode mode = Mode::Answer) : respond_(std::move(respond)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(addr.sin_port);
        // The wake pipe is only ever written, never read. After the destructor's single byte it
        // stays readable, so it stops both the accept loop and any paced send.
        if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // Never answering: connections wait in the backlog, requests in the socket buffers.
        if (mode == Mode::Answer) thread_ = std::thread([this] { serve(); });
    }
    // Writing before the join is what lets serve() leave its blocking poll; the descriptors are
    // closed only after the thread has stopped using them.
    ~RawServer() {
        ::write(wake_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // For a body too large to hold: each reply is followed by `piece` sent `times` times, then `end`.
    void repeatAfterReply(std::string piece, std::size_t times, std::string end) {
        std::lock_guard lock(mutex_);
        repeat_ = {std::move(piece), times, std::move(end)};
    }

    // A slow link: every reply goes out `piece` bytes at a time, one piece every `every`, until the
    // reply ends or the server is destroyed.
    void pace(std::size_t piece, std::chrono::milliseconds every) {
        std::lock_guard lock(mutex_);
        pace_ = {piece, every};
    }

    // "HTTP/1.1 <status>" with the body and its length.
    static std::string response(const std::string& status, const std::string& body,
                                const std::string& extraHeaders = "") {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

  private:
    // A piece size of 0, the default, sends each reply in one go.
    struct Pace {
        std::size_t piece = 0;
        std::chrono::milliseconds every{0};
    };

    // Handles one connection at a time, so a second client waits in the backlog until the current
    // reply is done. Each connection copies the repeat and pace settings under the lock, so a
    // change the test makes applies from the next connection on.
    void serve() {
        for (;;) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const std::string request = readRequest(fd);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            Repeat repeat;
            {
                std::lock_guard lock(mutex_);
                repeat = repeat_;
            }
            Pace pace;
            {
                std::lock_guard lock(mutex_);
                pace = pace_;
            }
            // A nonzero piece size selects paced sending. The responder runs outside the lock,
            // once per request.
            bool open = pace.piece ? sendPaced(fd, respond_(request), pace) : sendAll(fd, respond_(request));
            for (std::size_t i = 0; open && i < repeat.times; ++i)
                open = sendAll(fd, repeat.piece);
            // The tail goes out only if every repeated piece was delivered; shutdown then ends the
            // stream, so the client sees the reply finish.
            if (open) sendAll(fd, repeat.end);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    // MSG_NOSIGNAL keeps a client that hangs up from raising SIGPIPE; a failed or zero-byte send
    // returns false, which ends the reply.
    static bool sendAll(int fd, const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // After each piece it waits `every` on the wake pipe: a timeout (poll returns 0) carries on,
    // while a wake or an error stops. Example: a 10-byte reply with piece 4 goes out as 4, 4 and 2
    // bytes, with a wait after each.
    bool sendPaced(int fd, const std::string& bytes, const Pace& pace) {
        for (size_t sent = 0; sent < bytes.size(); sent += pace.piece) {
            if (!sendAll(fd, bytes.substr(sent, pace.piece))) return false;
            pollfd wake{wake_[0], POLLIN, 0};
            if (::poll(&wake, 1, static_cast<int>(pace.every.count())) != 0) return false;
        }
        return true;
    }

    // A request is complete once the blank line has arrived and the body reaches the length
    // written after "Content-Length: " in the headers. For example, headers ending at offset 100
    // with length 3 need 107 bytes. Only that exact spelling is matched, and a peer that closes
    // early gets back whatever arrived.
    static std::string readRequest(int fd) {
        std::string data;
        char buffer[65536];
        for (;;) {
            size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                size_t at = data.find("Content-Length: ");
                if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
                if (data.size() >= end + 4 + length) return data;
            }
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return data;
            data.append(buffer, static_cast<size_t>(n));
        }
    }

    // The defaults, zero times and empty strings, add nothing after a reply.
    struct Repeat {
        std::string piece;
        std::size_t times = 0;
        std::string end;
    };

    Responder respond_;
    Repeat repeat_;
    Pace pace_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

} // namespace vx::test
