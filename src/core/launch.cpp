/*
 * Builds the session from the launch URL. It sets the template folder and makes sure it exists,
 * logs the parameters, sets the window title and forces the date and time formats.
 */
#include "core/launch.h"

#include "core/data_folder.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/mode_titles.h"
#include "core/session.h"
#include "platform/interaction.h"

#include <filesystem>

namespace vx {

Session ParseLaunchUrl(const std::string& launchUrl) {
    const LaunchItems items = SplitLaunchUrl(launchUrl);
    Session session = ReadLaunchParameters(items);
    // The template folder always comes from the data paths, never from the URL.
    session.m_asTplPath = dataPaths().tempDir;

    std::string tempDir = session.m_asTplPath;
    // The trailing slash is dropped only for the checks; the session keeps it.
    if (!tempDir.empty() && tempDir.back() == '/') tempDir.pop_back();
    std::error_code ec;
    if (!std::filesystem::is_directory(tempDir, ec)) {
        std::filesystem::create_directories(tempDir, ec);
        // A folder that still does not exist is only reported; the session is returned all the
        // same.
        if (!std::filesystem::is_directory(tempDir, ec))
            MsgError("Failed to create directory [" + tempDir + "]！", platform::kErrorTitle);
    }

    WriteLogBlock("打印参数", "", LaunchParameterLines(session));

    // Op type "1" appends "-Print" to the mode's title; any other value appends "-Design".
    session.m_asTitle = GetModeTitle(session.m_asModeID) + (session.m_asOpType == "1" ? "-Print" : "-Design");
    ForceLocaleFormats();
    return session;
}

} // namespace vx
