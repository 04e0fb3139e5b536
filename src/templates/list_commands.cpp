// Delete and Restore: the service changes the template; no designer, no file.
#include "templates/template_manager.h"

#include "templates/command_steps.h"
#include "templates/template_rows.h"

#include "core/messages.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/interaction.h"
#include "print/print_fields.h"

namespace vx::templates {

void TemplateManager::DeleteCommand() {
    if (cdsPrint.isEmpty()) return;
    bool taken = false;
    RunGuarded([&] {
        takeCurrentRow();
        taken = true;
    });
    if (!taken) return;
    DeleteTemplate(m_iPrintid, m_iModid, m_iMenukind);
    LoadTemplateList();
}

void TemplateManager::DeleteTemplate(int printId, int modId, int menukind) {
    if (MsgYesNo("Confirm deletion of this print style？", "询问") != platform::IdYes) return;
    ActionResult result = run(DeleteTplRequest(session_, modId, printId, menukind));
    if (!result.ok() && !result.reported()) ShowUnreadReply(result, "DeleteTpl");
}

void TemplateManager::RestoreCommand() {
    if (cdsPrint.isEmpty()) return;
    RunGuarded([this] {
        const TemplateRow row = takeCurrentRow();
        platform::DataSet systemTemplates;
        print::CopyDataSetStructure(cdsPrint, systemTemplates);
        // Whatever happens here, the dialog opens: without rows after a failure.
        LoadSystemTemplateList(systemTemplates, row.modIdText, std::to_string(m_iMenukind));

        SelectionRequest request;
        request.mode = SelectMode::Recover;
        request.rows = &systemTemplates;
        request.name = row.printName;
        // The only system template needs no choosing.
        if (systemTemplates.recordCount() == 1)
            request.chosenKey = CurrentTemplateRow(systemTemplates).printId;
        const std::optional<Selection> chosen = select_(request);
        if (!chosen || chosen->printId == 0) return;

        ActionResult result =
            run(RecoveryTplRequest(session_, m_iModid, m_iPrintid, m_iMenukind, chosen->printId));
        if (result.ok()) {
            ShowServiceMessage(result);
        } else if (result.status == ActionStatus::BadReply) {
            ShowUnreadReply(result, "RecoveryTpl");
        }
        // An empty reply ends quietly; the rest has been shown.
    });
}

} // namespace vx::templates
