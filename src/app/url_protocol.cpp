#include "app/url_protocol.h"

#include "app/program_icon.h"

#include "core/data_folder.h"
#include "core/log.h"
#include "core/messages.h"
#include "platform/interaction.h"
#include "platform/url_scheme.h"

namespace vx::app {

bool RegisterUrlProtocol(const std::string& launchUrl) {
    if (!launchUrl.empty() && launchUrl != "0") return false;
    platform::UrlSchemeRegistration registration{kUrlScheme, "vxprint-url-handler.desktop", "VXPrint",
                                                 ProgramFolder() + "vxprint", EnsureUserIcon()};
    std::string failed = platform::registerUrlScheme(registration, platform::userUrlSchemeFolders());
    if (!failed.empty()) {
        WriteLog("cannot write " + failed, "注册");
        MsgError("Failed to register the printing tool: cannot write " + failed, platform::kErrorTitle);
        return true;
    }
    MsgInfo("Printing tool registered successfully!", "提示");
    return true;
}

} // namespace vx::app
