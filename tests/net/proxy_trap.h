#pragma once
// Sends every request libcurl makes to an HTTP proxy on 127.0.0.1 that records it: a test that
// feeds the program a hostile host then sees any request it lets through, and libcurl resolves no
// name on the way (a proxy gets the whole address).
#include "raw_server.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

class ProxyTrap {
  public:
    ProxyTrap() : server_([](const std::string&) { return RawServer::response("404 Not Found", ""); }) {}

    // "NAME=value" entries for a child process.
    std::vector<std::string> environment() const {
        return {"http_proxy=http://" + server_.host(), "no_proxy=", "NO_PROXY="};
    }
    std::vector<std::string> requests() const { return server_.requests(); }

  private:
    RawServer server_;
};

// The trap for this process while it lives.
class ScopedProxyTrap : public ProxyTrap {
  public:
    ScopedProxyTrap() {
        for (const std::string& entry : environment()) {
            const std::string name = entry.substr(0, entry.find('='));
            const char* old = std::getenv(name.c_str());
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            ::setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
        }
    }
    ~ScopedProxyTrap() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    ScopedProxyTrap(const ScopedProxyTrap&) = delete;
    ScopedProxyTrap& operator=(const ScopedProxyTrap&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace vx::test
