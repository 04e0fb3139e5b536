// Any LaunchUrl either starts (session read, parameters logged) or raises a conversion error.
#include "core/data_folder.h"
#include "core/escaped_text.h"
#include "core/launch.h"
#include "core/mode_titles.h"
#include "core/session.h"
#include "platform/convert.h"
#include "platform/interaction.h"

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // The lambda runs only on the first input, so every input after it shares one temporary data
    // folder and one scripted interaction.
    static const bool ready = [] {
        auto dir = std::filesystem::temp_directory_path() / "vxprint-fuzz-launch";
        std::filesystem::create_directories(dir);
        vx::SetDataPaths(vx::DataPathsIn(dir.string()));
        vx::platform::setInteraction(std::make_unique<vx::platform::ScriptedInteraction>(false));
        return true;
    }();
    (void)ready;
    // Every input gets the same fixed prefix ahead of the colon, so only the text after it varies
    // between runs.
    std::string url = "ZEVIdadudODADudadAzu:" + std::string(reinterpret_cast<const char*>(data), size);
    // Only these two error types count as an expected outcome; any other exception leaves this
    // function and the fuzzer reports it.
    try {
        auto items = vx::SplitLaunchUrl(url);
        const vx::Session session = vx::ReadLaunchParameters(items);
        (void)vx::LaunchParameterLines(session);
        (void)vx::GetModeTitle(session.m_asModeID);
    } catch (const vx::platform::ConversionError&) {
    } catch (const vx::EscapedTextError&) {
    }
    return 0;
}
