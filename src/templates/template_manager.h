#pragma once
// The template manager of one document type: the template list (cdsPrint) loaded from the print
// service, and the commands on it — New, Edit, Delete, Restore, Import, Export. No widgets: the
// selection dialog and the designer are given as functions (selection.h), messages and file
// dialogs go through the interaction backend.
//
//   TemplateManager manager(session, showSelectionDialog, showDesigner);
//   manager.LoadTemplateList();            // cdsPrint holds the service's templates
//   manager.EditTemplate();                // on the current row (the grid moves it)
#include "templates/selection.h"
#include "templates/template_rows.h"

#include "platform/dataset.h"

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace vx {
struct ActionRequest;
struct ActionResult;
} // namespace vx

namespace vx::templates {

// Import refuses a file larger than this (a template is some KiB, with pictures a few MiB): it is
// sent as text twice its size.
inline constexpr std::size_t kMaxImportBytes = std::size_t{32} << 20;

class TemplateManager {
  public:
    // The template list of the session's document type; the caller keeps the session alive.
    TemplateManager(const Session& session, SelectFunction select, DesignFunction design);
    TemplateManager(const TemplateManager&) = delete;
    TemplateManager& operator=(const TemplateManager&) = delete;

    // The list; its current row is the template Edit, Delete, Restore and Export act on.
    platform::DataSet cdsPrint;
    // The identifiers of the template the last command acted on (0 until one has).
    int m_iPrintid = 0;
    int m_iMenukind = 0;
    int m_iModid = 0;

    // Empties the list and refills it from GetTplList. A failure is shown; the rows read before it
    // stay. False when a failure was shown.
    bool LoadTemplateList();
    // Appends the system templates of document type `modId` to `dataSet` (the list's fields).
    void LoadSystemTemplateList(platform::DataSet& dataSet, const std::string& modId,
                                const std::string& menukind);

    // New: the selection dialog, AppendTpl, the designer on the downloaded base; reloads the list
    // unless a request failed.
    void AppendTemplate();
    // Edit the current row in the designer. The button's check: nothing on an empty list.
    void EditTemplate();
    void EditCommand();
    // Asks, then deletes. The button's command: nothing on an empty list, else DeleteTemplate on the
    // current row and a reload, whatever the answer.
    void DeleteTemplate(int printId, int modId, int menukind);
    void DeleteCommand();
    // Replaces the current template's content with a system template chosen in the dialog.
    void RestoreCommand();
    // Uploads a .grf file chosen in the dialog as one of the listed templates.
    void ImportCommand();
    // Saves the current template's file under a name the user chooses.
    void ExportCommand();

    // The listing of the rows that --batch writes.
    std::string Listing() const;

  private:
    // One request, under the wait cursor; its reply replaces the one before in XMLDocument1.
    ActionResult run(const ActionRequest& request);
    // Sets the three identifiers from the current row; throws platform::ConversionError when a
    // value is no integer.
    TemplateRow takeCurrentRow();
    // Downloads the template file an Ok reply's xml_data names into the template folder, under the
    // current identifiers: its local name, or nullopt after a failure (shown).
    std::optional<std::string> downloadNamedFile(ActionResult& result);
    // Runs a request whose reply names the current template's file, and downloads the file: its
    // local name, or nullopt after a failure (shown) or a reply without xml_data (quiet).
    std::optional<std::string> fetchTemplateOf(const ActionRequest& request);
    // The designer on a downloaded file, which is deleted when the designer returns.
    void designFile(const std::string& fileName, int modId, const std::string& newPrintId);

    const Session& session_;
    SelectFunction select_;
    DesignFunction design_;
    // The reply document of the commands: each reply replaces the one before.
    pugi::xml_document XMLDocument1;
};

} // namespace vx::templates
