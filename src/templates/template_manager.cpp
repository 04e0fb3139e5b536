/*
 * Loads template lists from the print service into datasets and records the identifiers of the
 * current row. Every request goes through run, under a wait cursor, with its reply kept in
 * XMLDocument1. Failures are shown here instead of thrown, and a reply that was already reported
 * ends a load quietly.
 */
#include "templates/template_manager.h"

#include "templates/command_steps.h"
#include "templates/template_rows.h"

#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/convert.h"
#include "platform/interaction.h"

namespace vx::templates {

namespace {
// The grids stop repainting while a load runs, and start again on every way out.
class ControlsDisabled {
  public:
    explicit ControlsDisabled(platform::DataSet& dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
    ~ControlsDisabled() { dataSet_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

  private:
    platform::DataSet& dataSet_;
};

// Reads the rows of an Ok reply; a row that does not decode is shown and ends the reading.
bool appendRowsShown(platform::DataSet& dataSet, const ActionResult& result) {
    try {
        AppendTemplateRows(dataSet, result.data);
        return true;
    } catch (const std::exception& error) {
        ShowCommandError(error);
        return false;
    }
}
} // namespace

TemplateManager::TemplateManager(const Session& session, SelectFunction select, DesignFunction design)
    : session_(session), select_(std::move(select)), design_(std::move(design)) {}

ActionResult TemplateManager::run(const ActionRequest& request) {
    platform::BusyCursor busy;
    return RunServerAction(session_, request, XMLDocument1);
}

bool TemplateManager::LoadTemplateList() {
    ControlsDisabled quiet(cdsPrint);
    const ActionRequest request = GetTplListRequest(session_);
    // Fields are defined only on the first load; later loads keep them and only empty the rows.
    if (cdsPrint.fieldDefs().empty()) DefineTemplateFields(cdsPrint);
    // Emptying comes before the request, so a failed request leaves an empty list instead of the
    // old rows.
    cdsPrint.createDataSet(); // open and empty
    ActionResult result = run(request);
    if (result.reported()) return false;
    if (!result.ok()) {
        ShowUnreadReply(result, "GetTplList");
        return false;
    }
    return appendRowsShown(cdsPrint, result);
}

void TemplateManager::LoadSystemTemplateList(platform::DataSet& dataSet, const std::string& modId,
                                             const std::string& menukind) {
    RunGuarded([&] {
        // menukind arrives as text and is converted here for the request.
        ActionResult result = run(GetSysTplListRequest(session_, modId, platform::strToInt(menukind)));
        if (result.reported()) return;
        if (!result.ok()) {
            ShowUnreadReply(result, "GetSysTplList");
            return;
        }
        appendRowsShown(dataSet, result);
    });
}

TemplateRow TemplateManager::takeCurrentRow() {
    // The three members change only after CurrentTemplateRow returns, so a conversion error leaves
    // the previous identifiers in place.
    TemplateRow row = CurrentTemplateRow(cdsPrint);
    m_iPrintid = row.printId;
    m_iMenukind = row.menukind;
    m_iModid = row.modId;
    return row;
}

std::string TemplateManager::Listing() const {
    return TemplateListing(cdsPrint);
}

} // namespace vx::templates
