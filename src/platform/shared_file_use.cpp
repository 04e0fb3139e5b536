#include "platform/shared_file_use.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

namespace {

// ".NAME.lock" beside the file: hidden, and outside the names the template clean-up matches.
std::string lockPathFor(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    return path.substr(0, start) + "." + path.substr(start) + ".lock";
}

int lockRetryingInterrupts(int fd, int operation) {
    int result;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

// The lock file is still the one at its path: a last user may have deleted it while we waited.
bool stillAtPath(int fd, const std::string& lockPath) {
    struct stat held {
    }, atPath{};
    return ::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &atPath) == 0 &&
           held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
}

} // namespace

SharedFileUse::SharedFileUse(std::string path) : path_(std::move(path)), lockPath_(lockPathFor(path_)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        if (lockRetryingInterrupts(fd_, LOCK_SH) == 0 && stillAtPath(fd_, lockPath_)) return;
        ::close(fd_);
        fd_ = -1;
    }
}

SharedFileUse::~SharedFileUse() {
    if (fd_ < 0) {
        std::remove(path_.c_str());
        return;
    }
    // Turning the shared lock into an exclusive one succeeds only when no other use holds it. The
    // lock file goes too, while held: a user waiting on it sees it gone and opens a new one.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        std::remove(path_.c_str());
        ::unlink(lockPath_.c_str());
    }
    ::close(fd_);
}

} // namespace vx::platform
