// New and Edit: both end in the designer on a template file downloaded for it.
#include "templates/template_manager.h"

#include "templates/command_steps.h"
#include "templates/template_rows.h"

#include "core/log.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "net/template_files.h"
#include "platform/convert.h"

#include <filesystem>

namespace vx::templates {

namespace {
// The downloaded file belongs to the command: deleted when the designer returns, however it returns.
class DownloadedFile {
  public:
    explicit DownloadedFile(std::string path) : path_(std::move(path)) {}
    ~DownloadedFile() {
        std::error_code ec;
        // remove returns false without an error when the file is already gone, so only a set error
        // code is logged.
        if (!std::filesystem::remove(path_, ec) && ec)
            WriteLog("Cannot delete the template file " + path_ + ": " + ec.message(), "模板");
    }
    DownloadedFile(const DownloadedFile&) = delete;
    DownloadedFile& operator=(const DownloadedFile&) = delete;

  private:
    std::string path_;
};
} // namespace

// Reads the file name and path from the reply data and downloads that file. Returns nullopt when
// HttpMessage rejects the fetch, otherwise the bare name, which designFile turns into a local path
// through session_.TemplateFile.
std::optional<std::string> TemplateManager::downloadNamedFile(ActionResult& result) {
    const TemplateLocation where = ReadTemplateLocation(result.data);
    if (!HttpMessage(
            FetchTemplateFile(session_, *result.http, where.fileName, where.path, m_iPrintid, m_iMenukind)))
        return std::nullopt;
    return where.fileName;
}

std::optional<std::string> TemplateManager::fetchTemplateOf(const ActionRequest& request) {
    ActionResult result = run(request);
    // A failure the cycle has already shown ends the command without a second message. An empty or
    // unreadable reply is shown here.
    if (result.reported()) return std::nullopt;
    if (!result.ok()) {
        ShowUnreadReply(result, request.action.c_str());
        return std::nullopt;
    }
    // A reply that went through without data downloads nothing and ends quietly.
    if (!result.data) return std::nullopt;
    return downloadNamedFile(result);
}

void TemplateManager::designFile(const std::string& fileName, int modId, const std::string& newPrintId) {
    // Declared before the designer runs, so the downloaded file is deleted whether design_ returns
    // or throws.
    DownloadedFile file(session_.TemplateFile(fileName));
    design_(session_, fileName, m_iPrintid, m_iMenukind, modId, newPrintId);
}

void TemplateManager::AppendTemplate() {
    RunGuarded([this] {
        SelectionRequest request;
        request.mode = SelectMode::New;
        request.rows = &cdsPrint;
        // The menu kind is taken from the current row before the selection dialog opens, and the
        // chosen print id then replaces m_iPrintid. Both go into the request and the download.
        m_iMenukind = CurrentMenukind(cdsPrint);
        const std::optional<Selection> chosen = select_(request);
        if (!chosen) return;
        m_iPrintid = chosen->printId;

        ActionResult result = run(AppendTplRequest(session_, chosen->name, m_iPrintid, m_iMenukind));
        bool reload = false;
        switch (result.status) {
        // An init failure or an Ok without data still reloads the list. Address, connection and
        // rejection failures return without reloading.
        case ActionStatus::InitFailed:
            reload = true;
            break;
        case ActionStatus::BadAddress:
        case ActionStatus::ConnectionFailed:
        case ActionStatus::Rejected:
            return;
        case ActionStatus::EmptyReply:
        case ActionStatus::BadReply:
            ShowUnreadReply(result, "AppendTpl");
            return;
        case ActionStatus::Ok:
            if (!result.data) {
                reload = true;
                break;
            }
            // Read before the download and passed to the designer as its new print id. The mode id
            // comes from the session, converted to an integer.
            const std::string newPrintId = ReplyText(result.data, "printid");
            const std::optional<std::string> fileName = downloadNamedFile(result);
            if (!fileName) return;
            designFile(*fileName, platform::strToInt(session_.m_asModeID), newPrintId);
            reload = true;
            break;
        }
        if (reload) LoadTemplateList();
    });
}

void TemplateManager::EditCommand() {
    // Without rows there is no template to edit, so nothing runs.
    if (cdsPrint.isEmpty()) return;
    EditTemplate();
}

void TemplateManager::EditTemplate() {
    RunGuarded([this] {
        takeCurrentRow();
        const std::optional<std::string> fileName =
            fetchTemplateOf(ModifTplFileRequest(session_, m_iModid, m_iPrintid, m_iMenukind));
        // Edit passes an empty new print id, unlike Append.
        if (fileName) designFile(*fileName, m_iModid, "");
    });
}

} // namespace vx::templates
