/*
 * Reads and writes whole files. readWholeFile streams any file into a string, while
 * readRegularFile opens without blocking, checks the open descriptor's type and size against a
 * limit and reads at most that many bytes, reporting a Failure that message turns into text.
 * writeWholeFileAtomically fills a ReplacingFile, a temporary made by mkstemp beside the target,
 * and renames it over the target on commit. Until then the destructor removes the temporary, so an
 * early return or exception leaves the target untouched.
 */
#include "platform/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::platform {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only a hard error fails the read; reaching the end does not.
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

RegularFileRead readRegularFile(const std::string& path, std::uint64_t maxBytes) {
    using Failure = RegularFileRead::Failure;
    RegularFileRead result;
    // With O_NONBLOCK, a FIFO with no writer opens at once instead of hanging, and its type is
    // then rejected on this same descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.failure = Failure::CannotOpen;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.failure = Failure::CannotOpen;
    } else if (S_ISDIR(st.st_mode)) {
        result.failure = Failure::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        result.failure = Failure::NotRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        result.failure = Failure::TooLarge;
        result.size = static_cast<std::uint64_t>(st.st_size);
    } else {
        // The buffer is sized from fstat, so bytes added to the file after that point are not
        // read.
        result.text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < result.text.size()) {
            const ssize_t n = ::read(fd, result.text.data() + done, result.text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.failure = Failure::CannotRead;
                break;
            }
            if (n == 0) break; // the file shrank while it was read: what there is
            done += static_cast<std::size_t>(n);
        }
        // A read error clears the text, while a shrunk file keeps the bytes read.
        result.text.resize(result.failure == Failure::None ? done : 0);
    }
    ::close(fd);
    return result;
}

// Example: "template file /t/a.grf is too large (5000 bytes)". CannotOpen and CannotRead share one
// text.
std::string RegularFileRead::message(const std::string& what, const std::string& path) const {
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::CannotOpen:
    case Failure::CannotRead:
        return "cannot read " + what + " " + path;
    case Failure::Folder:
        return what + " " + path + " is a folder";
    case Failure::NotRegular:
        return what + " " + path + " is not a regular file";
    case Failure::TooLarge:
        return what + " " + path + " is too large (" + std::to_string(size) + " bytes)";
    }
    return {};
}

bool writeWholeFileAtomically(const std::string& path, const std::string& content) {
    try {
        // ReplacingFile and commit throw runtime_error, caught below and returned as false.
        ReplacingFile file(path);
        {
            std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
            if (!out) return false;
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            out.close();
            // close() flushes, so a write that fails only at flush, such as on a full disk, is
            // caught here before the rename.
            if (!out) return false;
        }
        file.commit();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

ReplacingFile::ReplacingFile(const std::string& target) : target_(target) {
    const std::filesystem::path finalPath(target);
    // For "/d/app.ini" this gives "/d/.app.ini.XXXXXX". The temporary sits in the target's folder
    // so the rename stays on one file system. mkstemp rewrites the Xs in place, which is why the
    // string's own buffer is passed.
    temp_ = (finalPath.parent_path() / ("." + finalPath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a file beside " + target + ": " + std::strerror(errno));
    // mkstemp makes the file private; the result gets what any new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) ::unlink(temp_.c_str());
}

void ReplacingFile::commit() {
    // On failure the temporary stays uncommitted, and the destructor removes it.
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw std::runtime_error("cannot replace " + target_ + ": " + std::strerror(errno));
    committed_ = true;
}

std::string ReplacingFile::targetNamed(std::string message) const {
    // Replaces every occurrence, so each mention of the temporary path in a writer's error names
    // the target instead.
    for (std::size_t at; (at = message.find(temp_)) != std::string::npos;)
        message.replace(at, temp_.size(), target_);
    return message;
}

} // namespace vx::platform
