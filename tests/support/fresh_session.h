#pragma once
// For one test: session globals at their start values, no pending terminate request, and the data
// folder (log, settings, templates) in `folder`; the globals are reset again afterwards.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/session.h"

#include <string>

namespace vx::test {

class FreshSession {
  public:
    explicit FreshSession(const std::string& folder) {
        ResetSessionGlobals();
        ClearTerminateRequest();
        SetDataPaths(DataPathsIn(folder));
    }
    ~FreshSession() {
        ResetSessionGlobals();
        ClearTerminateRequest();
    }
    FreshSession(const FreshSession&) = delete;
    FreshSession& operator=(const FreshSession&) = delete;
};

} // namespace vx::test
