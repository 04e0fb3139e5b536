#pragma once
// For one test: the process configuration at its start values (no scramble key, no preview), no
// pending terminate request, and the data folder (log, settings, templates) in `folder`; the
// configuration and the terminate request are reset again afterwards.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/process_config.h"

#include <string>
#include <utility>

namespace vx::test {

// Sets the process's reply scramble key; the rest of its configuration stays.
inline void UseScrambleKey(const std::string& key) {
    ProcessConfig config = processConfig();
    config.secret_char = key;
    SetProcessConfig(std::move(config));
}

class FreshProcess {
  public:
    explicit FreshProcess(const std::string& folder) {
        SetProcessConfig({});
        ClearTerminateRequest();
        SetDataPaths(DataPathsIn(folder));
    }
    ~FreshProcess() {
        SetProcessConfig({});
        ClearTerminateRequest();
    }
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;
};

} // namespace vx::test
