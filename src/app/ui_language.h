#pragma once
// The language of the program's own texts: Simplified Chinese on a Chinese desktop, else the
// English they are written in. Texts the system quotes verbatim are never translated.
#include <functional>
#include <string>

namespace vx::app {

// The translation to load for the environment `env` reads ("zh_CN"), or "" for the English
// source texts. The messages locale is the first set of LC_ALL, LC_MESSAGES, LANG; unless that is
// C or POSIX, LANGUAGE's first entry, when set, says the language, as gettext reads it.
std::string TranslationFor(const std::function<const char*(const char*)>& env);

// Loads ours (built into the program) and Qt's own (its dialogs and standard buttons) for the
// process's environment. Needs the application object; returns the translation chosen.
std::string InstallTranslations();

} // namespace vx::app
