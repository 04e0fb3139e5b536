#pragma once
// Where Import and Export open their file dialogs: the folder last used for them (system.ini), else
// the user's documents folder; never the template cache, whose files the commands delete.
#include <string>

namespace vx::templates {

// The folder to start in; `cacheFolder` is the session's template folder.
std::string TemplateDialogFolder(const std::string& cacheFolder);
// Remembers the folder of `chosenFile` for the next dialog (not when it is the cache).
void RememberTemplateDialogFolder(const std::string& chosenFile, const std::string& cacheFolder);

} // namespace vx::templates
