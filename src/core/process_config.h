#pragma once
// What the program reads once at start-up and keeps for the whole run, beside the data folder
// (data_folder.h): set by the program's entry before anything else runs, only read afterwards.
#include <string>

namespace vx {

struct ProcessConfig {
    std::string secret_char;         // the reply scramble key; never logged or shown
    bool previewBeforePrint = false; // the "preview before print" choice
};

// The key as LoadSecretKey finds it, and the preview choice: system.ini VXPRINT/showprintview is
// exactly "true". The data paths must be set first.
ProcessConfig LoadProcessConfig();

const ProcessConfig& processConfig();
void SetProcessConfig(ProcessConfig config);

} // namespace vx
