#include "platform/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

bool writeWholeFileAtomically(const std::string& path, const std::string& content) {
    try {
        ReplacingFile file(path);
        {
            std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
            if (!out) return false;
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            out.close();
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
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw std::runtime_error("cannot replace " + target_ + ": " + std::strerror(errno));
    committed_ = true;
}

std::string ReplacingFile::targetNamed(std::string message) const {
    for (std::size_t at; (at = message.find(temp_)) != std::string::npos;)
        message.replace(at, temp_.size(), target_);
    return message;
}

} // namespace vx::platform
