// New and Edit: both end in the designer on a template file downloaded for it.
#include "templates/template_manager.h"

#include "templates/command_steps.h"
#include "templates/template_rows.h"

#include "core/log.h"
#include "core/session.h"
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
        if (!std::filesystem::remove(path_, ec) && ec)
            WriteLog("Cannot delete the template file " + path_ + ": " + ec.message(), "模板");
    }
    DownloadedFile(const DownloadedFile&) = delete;
    DownloadedFile& operator=(const DownloadedFile&) = delete;

  private:
    std::string path_;
};
} // namespace

bool TemplateManager::designDownloaded(ActionResult& result, int modId, const std::string& newPrintId) {
    const TemplateLocation where = ReadTemplateLocation(result.data);
    if (!HttpMessage(FetchTemplateFile(*result.http, where.fileName, where.path, m_iPrintid, m_iMenukind)))
        return false;
    DownloadedFile file(m_asTplPath + where.fileName);
    design_(m_asTplPath, where.fileName, m_iPrintid, m_iMenukind, modId, newPrintId);
    return true;
}

void TemplateManager::AppendTemplate() {
    RunGuarded([this] {
        SelectionRequest request;
        request.mode = SelectMode::New;
        request.rows = &cdsPrint;
        m_iMenukind = CurrentMenukind(cdsPrint);
        const std::optional<Selection> chosen = select_(request);
        if (!chosen) return;
        m_iPrintid = chosen->printId;

        ActionResult result = run(AppendTplRequest(chosen->name, m_iPrintid, m_iMenukind));
        bool reload = false;
        switch (result.status) {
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
            const std::string newPrintId = ReplyText(result.data, "printid");
            reload = designDownloaded(result, platform::strToInt(m_asModeID), newPrintId);
            break;
        }
        if (reload) LoadTemplateList();
    });
}

void TemplateManager::EditCommand() {
    if (cdsPrint.isEmpty()) return;
    EditTemplate();
}

void TemplateManager::EditTemplate() {
    RunGuarded([this] {
        takeCurrentRow();
        ActionResult result = run(ModifTplFileRequest(m_iModid, m_iPrintid, m_iMenukind));
        if (result.reported()) return;
        if (!result.ok()) {
            ShowUnreadReply(result, "ModifTplFile");
            return;
        }
        if (!result.data) return;
        designDownloaded(result, m_iModid, "");
    });
}

} // namespace vx::templates
