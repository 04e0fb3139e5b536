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

// The file's deletion, then its lock file's, while the lock is held exclusively: a use waiting for
// the lock then finds the lock file gone and opens a new one.
void removeHeldFile(const std::string& path, const std::string& lockPath, std::error_code& error) {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) error.assign(errno, std::generic_category());
    ::unlink(lockPath.c_str());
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
    // Turning the shared lock into an exclusive one succeeds only when no other use holds it.
    std::error_code ignored;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) removeHeldFile(path_, lockPath_, ignored);
    ::close(fd_);
}

bool RemoveUnusedFile(const std::string& path, std::error_code& error) {
    error.clear();
    const std::string lockPath = lockPathFor(path);
    // Created when missing, so that a use starting meanwhile waits for it.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) { // no lock to be had: deleted unguarded, as before
        if (std::remove(path.c_str()) == 0) return true;
        error.assign(errno, std::generic_category());
        return false;
    }
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAtPath(fd, lockPath);
    if (unused) removeHeldFile(path, lockPath, error);
    ::close(fd);
    return unused && !error;
}

} // namespace vx::platform
