#pragma once
#include <optional>
#include <string>

namespace vx::platform {

// Whole-file reads and writes; the write goes through a temporary file in the same folder and a
// rename, so a reader never sees half a file and a failed write leaves the old file in place.
std::optional<std::string> readWholeFile(const std::string& path);
bool writeWholeFileAtomically(const std::string& path, const std::string& content);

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
