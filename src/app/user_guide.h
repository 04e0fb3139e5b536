#pragma once
// The user guide the package installs (HTML, opened in the desktop's web browser).
#include <string>
#include <vector>

namespace vx::app {

// Where the guide's first page may be, in the order looked at: under the install prefix of the
// program in PROGRAM_FOLDER (PREFIX/bin/ → PREFIX/share/doc/vxprint/guide/), then the package's.
std::vector<std::string> UserGuideCandidates(const std::string& programFolder);

// The first candidate that exists, or "" when none does.
std::string FindUserGuide(const std::string& programFolder);

} // namespace vx::app
