// Import and Export: template files between the print service and the user's folders.
#include "templates/template_manager.h"

#include "templates/command_steps.h"
#include "templates/dialog_folder.h"
#include "templates/template_file_names.h"
#include "templates/template_rows.h"

#include "core/messages.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/interaction.h"
#include "platform/text_file.h"
#include "platform/translation.h"
#include "report/model/template_file_kind.h"
#include "report/report.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vx::templates {

namespace {

// Reads the file to import once, whole, so that what is sent is what was checked. False after
// showing why nothing is sent: no such file, unreadable, or larger than kMaxImportBytes.
bool readImportFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        MsgError("文件不存在,请检查!", platform::kErrorTitle);
        return false;
    }
    auto cannotRead = [&](int error) {
        MsgError(
            platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                   "Cannot read the template file %1: %2. Nothing was sent."),
                               {path, std::strerror(error)}),
            platform::kErrorTitle);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannotRead(errno);
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return cannotRead(error);
        }
        if (bytes.size() + static_cast<size_t>(n) > kMaxImportBytes) {
            ::close(fd);
            MsgError(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                            "The file %1 is larger than %2 MiB, "
                                                            "which no print template reaches. "
                                                            "Nothing was sent."),
                                        {path, std::to_string(kMaxImportBytes >> 20)}),
                     platform::kErrorTitle);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The kit reads the file as a print job would: what it cannot print is not sent over a template
// that works. False after showing why.
bool isReadableTemplate(const std::string& path, const std::string& bytes) {
    report::Report check;
    if (check.LoadFromText(bytes)) return true;
    MsgError(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                    "The file %1 is not a print template of this "
                                                    "program (%2). Nothing was sent."),
                                {path, check.LastError()}),
             platform::kErrorTitle);
    return false;
}

// Writes `content` to `target` under a temporary name beside it and renames it into place: a
// failed write leaves no half file and an existing file as it was. The reason on failure.
std::string writeReplacing(const std::string& target, const std::string& content) {
    try {
        platform::ReplacingFile file(target);
        {
            std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            out.close();
            if (!out) return file.targetNamed("Cannot write " + file.path() + ": " + std::strerror(errno));
        }
        file.commit();
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

void TemplateManager::ImportCommand() {
    if (cdsPrint.isEmpty()) return;
    RunGuarded([this] {
        SelectionRequest request;
        request.mode = SelectMode::LeadingIn;
        request.rows = &cdsPrint;
        request.chosenKey = CurrentTemplateRow(cdsPrint).printId;
        const std::optional<Selection> chosen = select_(request);
        if (!chosen) {
            LoadTemplateList();
            return;
        }
        if (chosen->printId == 0) return; // no template to replace
        const std::string path = chosen->filePath + chosen->fileName;
        std::string bytes;
        if (!readImportFile(path, bytes)) return;
        if (!isReadableTemplate(path, bytes)) return;
        const std::string target = TemplateNameOf(cdsPrint, chosen->printId);
        const std::string question = platform::withArgs(
            platform::translate("vx::templates::TemplateManager", "Replace the template “%1” with %2?"),
            {target, chosen->fileName});
        if (MsgYesNo(question, "询问") != platform::IdYes) return;
        ActionRequest upload =
            ImportTplFileRequest(session_, chosen->printId, chosen->filePath, chosen->fileName);
        upload.uploadContent = std::move(bytes);

        ActionResult result = run(upload);
        switch (result.status) {
        case ActionStatus::InitFailed:
        case ActionStatus::EmptyReply:
            LoadTemplateList();
            return;
        case ActionStatus::Ok:
            ShowServiceMessage(result);
            return;
        case ActionStatus::BadReply:
            ShowUnreadReply(result, "UploadTplFile");
            return;
        case ActionStatus::BadAddress:
        case ActionStatus::ConnectionFailed:
        case ActionStatus::Rejected:
            return;
        }
    });
}

void TemplateManager::ExportCommand() {
    if (cdsPrint.isEmpty()) return;
    RunGuarded([this] {
        const TemplateRow row = takeCurrentRow();
        const std::optional<std::string> fileName =
            fetchTemplateOf(ExportTplFileRequest(session_, m_iModid, m_iPrintid, m_iMenukind));
        if (!fileName) return;
        const std::string downloaded = session_.TemplateFile(*fileName);
        const std::optional<std::string> content = platform::readWholeFile(downloaded);
        if (!content) {
            MsgError(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                            "Cannot read the downloaded template file %1"),
                                        {downloaded}),
                     platform::kErrorTitle);
            return;
        }

        // The dialog asks before it lets an existing file be chosen.
        const std::string folder = TemplateDialogFolder(session_.m_asTplPath);
        const std::optional<std::string> chosen = platform::interaction().saveFileName(
            "", {report::kTemplateFileFilter},
            (std::filesystem::path(folder) / SuggestedExportName(row.printName, m_iPrintid)).string());
        if (!chosen) return; // the download stays until the next clean-up of this template
        const std::string target = WithTemplateExtension(*chosen);
        // ".grf" appended names a file the dialog did not ask about.
        std::error_code ec;
        if (target != *chosen && std::filesystem::exists(target, ec) &&
            MsgYesNo(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                            "%1 already exists. Replace it?"),
                                        {target}),
                     "询问") != platform::IdYes)
            return;
        // The copy may be the download itself (by another name, or a link to it): it stays.
        const bool targetIsDownload = std::filesystem::equivalent(target, downloaded, ec);
        if (std::string failure = writeReplacing(target, *content); !failure.empty()) {
            MsgError(platform::withArgs(platform::translate("vx::templates::TemplateManager",
                                                            "The print style was not exported: %1"),
                                        {failure}),
                     platform::kErrorTitle);
            return;
        }
        RememberTemplateDialogFolder(target, session_.m_asTplPath);
        if (!targetIsDownload) std::filesystem::remove(downloaded, ec);
        MsgInfo("Print style exported successfully!", "提示");
    });
}

} // namespace vx::templates
