/*
 * Builds the run's configuration from the key source and system.ini, and keeps one process-wide
 * copy that SetProcessConfig replaces and processConfig hands out by reference.
 */
#include "core/process_config.h"

#include "core/ini_values.h"
#include "core/secret_key.h"

#include <utility>

namespace vx {

namespace {
ProcessConfig& current() {
    // Default-constructed until SetProcessConfig is called: empty key, preview off.
    static ProcessConfig value;
    return value;
}
} // namespace

ProcessConfig LoadProcessConfig() {
    ProcessConfig loaded;
    loaded.secret_char = LoadSecretKey();
    // Case-sensitive comparison: "TRUE" or "yes" leave the preview off.
    loaded.previewBeforePrint = ReadIniString("VXPRINT", "showprintview", "false") == "true";
    return loaded;
}

const ProcessConfig& processConfig() {
    return current();
}

void SetProcessConfig(ProcessConfig config) {
    current() = std::move(config);
}

} // namespace vx
