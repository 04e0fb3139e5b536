#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vx::platform {

// Whole-file reads and writes; the write goes through a temporary file in the same folder and a
// rename, so a reader never sees half a file and a failed write leaves the old file in place.
std::optional<std::string> readWholeFile(const std::string& path);
bool writeWholeFileAtomically(const std::string& path, const std::string& content);

// A file named by a user or a caller that must be a plain file of bounded size: a FIFO or device
// would block the read or never end, a folder cannot be read. Opened without blocking and checked
// on the open file, so what is read is what was checked.
struct RegularFileRead {
    enum class Failure { None, CannotOpen, Folder, NotRegular, TooLarge, CannotRead };
    Failure failure = Failure::None;
    std::string text;       // the content when failure is None
    std::uint64_t size = 0; // the file's size (TooLarge)
    // "cannot read FILE", "FILE is a folder", "FILE is not a regular file", "FILE is too large
    // (N bytes)", with `what` ("template file") before the path; empty when nothing failed.
    std::string message(const std::string& what, const std::string& path) const;
};
RegularFileRead readRegularFile(const std::string& path, std::uint64_t maxBytes);

// A file that a writer fills under a temporary name beside its target ("." + name + random
// suffix, with the permissions a new file gets) and that replaces the target only on commit.
// Without a commit the temporary file is removed, so a failed write (a full disk) leaves the
// target as it was and no half file under its name.
//
//   ReplacingFile out(target);       // throws std::runtime_error when it cannot be created
//   writeSomething(out.path());      // opens the path by name
//   out.commit();                    // throws std::runtime_error when the rename fails
class ReplacingFile {
  public:
    explicit ReplacingFile(const std::string& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::string& path() const { return temp_; }
    void commit();
    // `message` with the temporary name replaced by the target's: what the user asked for.
    std::string targetNamed(std::string message) const;

  private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

} // namespace vx::platform
