#pragma once
// A file that several copies of the program download to the same name, use, and delete when done
// (the print jobs' templates). Each user holds a shared lock on a companion lock file from before it
// writes the file until it is done with it; only the last user deletes the file. So one job's
// clean-up never deletes a file another job has just downloaded or is still previewing.
#include <string>
#include <system_error>

namespace vx::platform {

class SharedFileUse {
  public:
    // Registers a use of `path` (blocks while a last user is deleting it). Without locks (a file
    // system that has none, a name too long for the companion), the use is unguarded, as before.
    explicit SharedFileUse(std::string path);
    // Ends the use: deletes the file when no other use is left.
    ~SharedFileUse();
    SharedFileUse(const SharedFileUse&) = delete;
    SharedFileUse& operator=(const SharedFileUse&) = delete;

    bool guarded() const { return fd_ >= 0; }

  private:
    std::string path_;
    std::string lockPath_;
    int fd_ = -1;
};

// Deletes `path` unless a SharedFileUse of it is alive; false when it is in use or cannot be
// deleted (`error` says why when it could not).
bool RemoveUnusedFile(const std::string& path, std::error_code& error);

} // namespace vx::platform
