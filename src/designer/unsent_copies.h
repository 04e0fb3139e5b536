#pragma once
// Designs that were saved in the designer but never reached the print service. The callers of the
// designer delete the local template file when it closes, so such a design is kept in the data
// folder's "unsent/" until an upload of the same template succeeds.
#include <string>

namespace vx::designer {

// The data folder's "unsent/", with trailing "/".
std::string UnsentFolder();

// Writes `content` as UnsentFolder() + "MODID-PRINTID-yyyyMMdd-HHmmss.grf" and returns that path.
// Throws std::runtime_error when it cannot be written.
std::string KeepUnsentCopy(int modid, int printid, const std::string& content);

// Removes every kept copy of the template; a copy that cannot be removed stays (and is logged).
void RemoveUnsentCopies(int modid, int printid);

} // namespace vx::designer
