#pragma once
// The service's data folder:
//   documents/      the sample documents (print data)
//   templates.ini   the template index
//   templates/      the template files, named "<printid>-<menukind>-<modid>.grf"
//   requests.log    one line per request
// A folder without templates.ini is filled from the samples at start-up; one that has it is used
// as it is, so changes made through the service survive a restart.
#include <filesystem>
#include <string>
#include <vector>

namespace vx::service {

struct SampleSources {
    std::filesystem::path documents;                    // samples/documents
    std::vector<std::filesystem::path> templateFolders; // searched in order for each template's file
};

// Prepares `dataDir`; returns warnings (a template whose file was found nowhere). Throws
// std::runtime_error when the folder cannot be prepared.
std::vector<std::string> PrepareDataFolder(const std::filesystem::path& dataDir,
                                           const SampleSources& sources);

} // namespace vx::service
