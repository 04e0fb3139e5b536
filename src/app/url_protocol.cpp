/*
 * Registers the program as the current user's handler of the URL scheme when it starts without a
 * launch URL. The outcome is shown in a message box, and a failure is also logged. The empty class
 * only gives tr() a context for the translated error text.
 */
#include "app/url_protocol.h"

#include "app/program_icon.h"

#include "core/data_folder.h"
#include "core/log.h"
#include "core/messages.h"
#include "platform/interaction.h"
#include "platform/url_scheme.h"

#include <QCoreApplication>

namespace vx::app {

namespace {
class UrlProtocol {
    Q_DECLARE_TR_FUNCTIONS(UrlProtocol)
};
} // namespace

bool RegisterUrlProtocol(const std::string& launchUrl) {
    // Any real launch URL means a normal start; false lets the caller go on with it.
    if (!launchUrl.empty() && launchUrl != "0") return false;
    // The handler entry points at the executable in the program's own folder, with the user icon
    // made sure to exist.
    platform::UrlSchemeRegistration registration{kUrlScheme, "vxprint-url-handler.desktop", "VXPrint",
                                                 ProgramFolder() + "vxprint", EnsureUserIcon()};
    // A non-empty result names the path that could not be written.
    std::string failed = platform::registerUrlScheme(registration, platform::userUrlSchemeFolders());
    if (!failed.empty()) {
        WriteLog("cannot write " + failed, "注册");
        MsgError(UrlProtocol::tr("Failed to register the printing tool: cannot write %1")
                     .arg(QString::fromStdString(failed))
                     .toStdString(),
                 platform::kErrorTitle);
        // True even on failure: registration ran, and its outcome has been reported.
        return true;
    }
    MsgInfo("Printing tool registered successfully!", "提示"); // the system's own text: never translated
    return true;
}

} // namespace vx::app
