#include "core/launch.h"

#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/mode_titles.h"
#include "core/session.h"
#include "platform/interaction.h"

#include <filesystem>

namespace vx {

void ParseLaunchUrl(const std::string& launchUrl) {
    const LaunchItems items = SplitLaunchUrl(launchUrl);
    m_asExtPath = dataPaths().base;
    m_asTplPath = dataPaths().tempDir;
    AssignLaunchParameters(items);

    g_previewBeforePrint = ReadIniString("VXPRINT", "showprintview", "false") == "true";

    std::string tempDir = m_asTplPath;
    if (!tempDir.empty() && tempDir.back() == '/') tempDir.pop_back();
    std::error_code ec;
    if (!std::filesystem::is_directory(tempDir, ec)) {
        std::filesystem::create_directories(tempDir, ec);
        if (!std::filesystem::is_directory(tempDir, ec))
            MsgError("Failed to create directory [" + tempDir + "]！", platform::kErrorTitle);
    }

    WriteLogBlock("打印参数", "", LaunchParameterLines());

    m_asTitle = GetModeTitle(m_asModeID) + (m_asOpType == "1" ? "-Print" : "-Design");
    ForceLocaleFormats();
}

} // namespace vx
