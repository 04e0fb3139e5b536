#include "designer/unsent_copies.h"

#include "core/data_folder.h"
#include "core/log.h"
#include "platform/text_file.h"
#include "platform/translation.h"
#include "platform/variant.h"
#include "report/model/display_format.h"
#include "report/model/template_file_kind.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vx::designer {

namespace {

// "MODID-PRINTID-": the numbers alone, so a name can never leave the folder.
std::string copyPrefix(int modid, int printid) {
    return std::to_string(modid) + "-" + std::to_string(printid) + "-";
}

} // namespace

std::string UnsentFolder() {
    return dataPaths().base + "unsent/";
}

std::string KeepUnsentCopy(int modid, int printid, const std::string& content) {
    const std::string folder = UnsentFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = folder + copyPrefix(modid, printid) +
                             report::formatDateTime(platform::localNow(), "yyyyMMdd-HHmmss") +
                             std::string(report::kTemplateExtension);
    if (!platform::writeWholeFileAtomically(path, content))
        throw std::runtime_error(
            platform::withArgs(platform::translate("vx::designer::UnsentCopies",
                                                   "Cannot write the print design that was not uploaded: %1"),
                               {path}));
    return path;
}

void RemoveUnsentCopies(int modid, int printid) {
    const std::string prefix = copyPrefix(modid, printid);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(UnsentFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != report::kTemplateExtension) continue;
        std::error_code removeError;
        if (!fs::remove(entry.path(), removeError))
            WriteLog("无法删除已上传的打印设计副本：" + entry.path().string(), "打印设计");
    }
}

} // namespace vx::designer
