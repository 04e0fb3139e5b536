/*
 * Chooses the interface translation from locale environment variables and installs it.
 * TranslationFor takes the lookup as a function, so any environment can be fed to it.
 * InstallTranslations feeds it getenv, then loads the program's built-in translation and Qt's base
 * translation, installing each only when it loaded.
 */
#include "app/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>

namespace vx::app {

namespace {
// "zh_CN.UTF-8@x" → "zh"
std::string languageOf(const std::string& locale) {
    // Without any separator the whole text is the language: "zh" stays "zh".
    return locale.substr(0, locale.find_first_of("_.@"));
}

bool set(const char* value) {
    // An empty variable counts as unset.
    return value && *value;
}
} // namespace

std::string TranslationFor(const std::function<const char*(const char*)>& env) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = env(name); set(value)) {
            locale = value;
            break;
        }
    // C, C.UTF-8 and POSIX mean no translation, and LANGUAGE is not read then.
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX") return {};
    if (const char* list = env("LANGUAGE"); set(list)) {
        // The first colon-separated entry: "zh_TW:en" gives "zh_TW", which maps to "zh_CN" below;
        // an empty first entry keeps the locale.
        const std::string first = std::string(list).substr(0, std::string(list).find(':'));
        if (!first.empty()) locale = first;
    }
    // Every Chinese desktop reads the Simplified Chinese translation: the only one there is.
    return languageOf(locale) == "zh" ? "zh_CN" : "";
}

std::string InstallTranslations() {
    const std::string chosen = TranslationFor([](const char* name) { return std::getenv(name); });
    if (chosen.empty()) return chosen;
    // Both translators are owned by the application object; one that fails to load stays owned but
    // uninstalled.
    auto* ours = new QTranslator(QCoreApplication::instance());
    if (ours->load(QStringLiteral(":/i18n/vxprint_%1.qm").arg(QString::fromStdString(chosen))))
        QCoreApplication::installTranslator(ours);
    // Qt's dialogs (print, page setup, files) and the Yes/No/OK/Cancel buttons of message boxes.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // Qt's file is looked for in Qt's translations folder; when it is missing, Qt's texts stay in
    // English.
    if (qt->load(QStringLiteral("qtbase_%1").arg(QString::fromStdString(chosen)),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    return chosen;
}

} // namespace vx::app
