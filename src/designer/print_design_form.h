#pragma once
// The template designer window: one template file of the local template folder in the report
// designer, saved back to that file and uploaded to the print service. Opened modally through
// ShowPrintDesign by the template commands New and Edit, which delete the file when it returns.
#include "core/session.h"
#include "report/report.h"

#include <QDialog>

#include <pugixml.hpp>
#include <string>

class QCloseEvent;

namespace vx::report {
class ReportDesigner;
}

namespace vx::designer {

class TPrintDesignForm : public QDialog {
    Q_OBJECT
  public:
    // Loads the session's template file asFilename into the report, applies the field catalogue
    // where the session asks for it (service line "10", document type "887": both, one after the
    // other) and binds the report to the designer. A file that cannot be loaded is reported; the
    // designer then opens on an empty report.
    TPrintDesignForm(QWidget* owner, const Session& session, std::string asFilename, int iPrintid,
                     int iMenukind, int iModid);
    ~TPrintDesignForm() override;

    // The id to upload under when it is not the edited template's (a new template): its text is
    // converted at each save, so a non-numeric text fails the save after the file was written.
    void SetNewPrintid(std::string asNewPrintid) { asNewPrintid_ = std::move(asNewPrintid); }

    // The designer's open command: reload the file (after a question when there are changes).
    void grdDesignOpenReport();
    // The designer's save command: write the file, then upload it after a question (without one
    // when the close question was answered Yes). Throws when the file cannot be written, the new id
    // is not a number or the service's reply cannot be read.
    void grdDesignSaveReport();
    // Whether the window may close; asks about unsaved changes. Throws what the save throws.
    bool FormCloseQuery();

    report::ReportDesigner* grdDesign() const { return grdDesign_; }
    report::Report& rptMain() { return rptMain_; }
    const std::string& asFrptFileName() const { return asFrptFileName_; }
    int iPrintid() const { return iPrintid_; }
    int iCloseAnswer() const { return iCloseAnswer_; }
    // Where the design was kept because it did not reach the service (empty: it was not).
    const std::string& unsentCopy() const { return unsentCopy_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes through the close question too.
    void reject() override;

  private:
    bool loadTemplate();
    void keepUnsentDesign();

    QWidget* pnlMain_;
    report::ReportDesigner* grdDesign_;
    report::Report rptMain_;
    pugi::xml_document XMLDocument1_; // the replies of the catalogue and the upload

    Session session_;
    int iPrintid_;
    int iModid_;
    int iMenukind_;
    std::string asFilename_;
    std::string asFrptFileName_;
    std::string asNewPrintid_;
    int iCloseAnswer_ = 0; // 0 before the close question, else its answer (2, 6 or 7)
    // The file was written since the service last confirmed an upload: the design has not reached it.
    bool savedNotUploaded_ = false;
    std::string unsentCopy_;
};

// Shows the designer on the session's template file asFilename, maximised and titled with the
// template's title (its file name when it has none) and the session title, and returns when it has closed; every save and upload happens inside.
// asNewPrintid: the id to upload under when it is not iPrintid (empty otherwise).
void ShowPrintDesign(const Session& session, const std::string& asFilename, int iPrintid, int iMenukind,
                     int iModid, const std::string& asNewPrintid);

} // namespace vx::designer
