#pragma once
// Our own texts in the libraries built without Qt (the sanitizer and fuzz builds have none).
// They are written in English as translate("vx::Context", "Text with %1"): lupdate reads such a
// call as it reads QCoreApplication::translate, so the text lands in the .ts file with the
// others. The program installs Qt's lookup at start (InstallTranslations); without it (tests,
// the Qt-free builds) the English source comes back. Translate where the text is made for
// showing, never into static data, so the loaded translation applies.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx::platform {

using Translator = std::string (*)(const char* context, const char* sourceText);

// Installs the lookup for the whole process; nullptr goes back to the English source texts.
void setTranslator(Translator translator);
std::string translate(const char* context, const char* sourceText);

// `text` with %1, %2, ... %9 replaced by `args` in order, in one pass (an argument's own "%2"
// stays as it is); a marker without an argument stays too.
std::string withArgs(std::string_view text, std::initializer_list<std::string_view> args);

} // namespace vx::platform
