#include "designer/print_design_form.h"

#include "core/messages.h"
#include "designer/bill_preview.h"
#include "designer/field_catalogue.h"
#include "designer/unsent_copies.h"
#include "designer/upload_design.h"
#include "platform/convert.h"
#include "platform/interaction.h"
#include "print/report_binding.h"
#include "report/designer/report_designer.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace vx::designer {

namespace {

constexpr char kDesignTitle[] = "打印设计";

} // namespace

TPrintDesignForm::TPrintDesignForm(QWidget* owner, const Session& session, std::string asFilename,
                                   int iPrintid, int iMenukind, int iModid)
    : QDialog(owner), pnlMain_(new QWidget(this)), grdDesign_(new report::ReportDesigner(pnlMain_)),
      session_(session), iPrintid_(iPrintid), iModid_(iModid), iMenukind_(iMenukind),
      asFilename_(std::move(asFilename)), asFrptFileName_(session.TemplateFile(asFilename_)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(807, 538);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(pnlMain_);
    auto* panelLayout = new QVBoxLayout(pnlMain_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(grdDesign_);

    loadTemplate();
    const bool rebuilt = session_.m_asIsA4 == "10" || session_.m_asModeID == "887";
    if (session_.m_asIsA4 == "10") ApplyFieldCatalogue(session_, rptMain_, XMLDocument1_);
    if (session_.m_asModeID == "887") ApplyFieldCatalogue(session_, rptMain_, XMLDocument1_);
    // The template has no data connection of its own: the print job feeds it.
    rptMain_.SetConnectionString("");
    rptMain_.SetQuerySQL("");
    // The document type's fields: the designer's palette, and what a field named in the design
    // is declared as. Where the catalogue was asked for above, the recordset already holds it.
    if (!rebuilt) grdDesign_->SetKnownFields(KnownFieldsOf(FetchFieldCatalogue(session_)));
    // Bound last: binding reloads the designer from the report as the steps above left it.
    grdDesign_->SetReport(&rptMain_);
    new BillPreview(session_, iPrintid_, *grdDesign_); // lives in the preview tab

    connect(grdDesign_, &report::ReportDesigner::OpenReport, this, &TPrintDesignForm::grdDesignOpenReport);
    connect(grdDesign_, &report::ReportDesigner::SaveReport, this, &TPrintDesignForm::grdDesignSaveReport);
}

TPrintDesignForm::~TPrintDesignForm() {
    // The designer refers to the report, which goes before the child widgets do.
    grdDesign_->SetReport(nullptr);
}

bool TPrintDesignForm::loadTemplate() {
    if (rptMain_.LoadFromFile(asFrptFileName_)) return true;
    const std::string reason = print::TemplateLoadFailure(rptMain_);
    MsgError(rptMain_.LastErrorNotATemplate() ? reason
                                              : tr("Cannot read the print template file %1")
                                                        .arg(QString::fromStdString(asFrptFileName_))
                                                        .toStdString() +
                                                    "\r\n" + reason,
             platform::kErrorTitle);
    return false;
}

void TPrintDesignForm::grdDesignOpenReport() {
    if (grdDesign_->Dirty() && MsgYesNo("您确定要重新加载打印设计吗？", kDesignTitle) == platform::IdYes &&
        std::filesystem::exists(asFrptFileName_)) {
        // A file that no longer loads leaves the edits in place rather than dropping them.
        if (loadTemplate()) grdDesign_->Reload();
    }
    grdDesign_->SetDefaultAction(false);
}

void TPrintDesignForm::grdDesignSaveReport() {
    grdDesign_->Post();
    // An upload after a failed write would send the old file as if it were the edit.
    if (!rptMain_.SaveToFile(asFrptFileName_)) throw report::ReportError(rptMain_.LastError());
    savedNotUploaded_ = true;
    if (!asNewPrintid_.empty()) iPrintid_ = platform::strToInt(asNewPrintid_);
    if (iCloseAnswer_ == platform::IdYes || MsgYesNo("是否保存打印设计？", "询问") == platform::IdYes) {
        const UploadOutcome outcome = UploadDesign(
            session_, {iModid_, iPrintid_, iMenukind_, session_.m_asTplPath, asFilename_}, XMLDocument1_);
        if (outcome == UploadOutcome::Accepted) {
            savedNotUploaded_ = false;
            RemoveUnsentCopies(iModid_, iPrintid_);
        }
    }
    grdDesign_->SetDefaultAction(false);
}

bool TPrintDesignForm::FormCloseQuery() {
    if (!grdDesign_->Dirty()) return true;
    switch (MsgYesNoCancel("退出前是否保存打印设计？", kDesignTitle)) {
    case platform::IdCancel:
        iCloseAnswer_ = platform::IdCancel;
        return false;
    case platform::IdYes:
        iCloseAnswer_ = platform::IdYes;
        grdDesignSaveReport(); // uploads without its own question; closes whatever the service said
        return true;
    case platform::IdNo:
        iCloseAnswer_ = platform::IdNo;
        return true;
    default:
        return true;
    }
}

void TPrintDesignForm::keepUnsentDesign() {
    const bool unsavedEdits = grdDesign_->Dirty() && iCloseAnswer_ != platform::IdYes;
    if (!savedNotUploaded_ && !unsavedEdits) return;
    try {
        // Named after the template it was meant for: a new template's own id once it is a number.
        const int printid = platform::tryStrToInt(asNewPrintid_).value_or(iPrintid_);
        grdDesign_->Post(); // the window is closing: the report may take the edits now
        unsentCopy_ = KeepUnsentCopy(iModid_, printid, rptMain_.SaveToText());
        MsgInfo(tr("The print design was not uploaded to the server; a copy was kept:").toStdString() +
                    "\r\n" + unsentCopy_,
                "提示");
    } catch (const std::exception& e) {
        MsgError(e.what(), platform::kErrorTitle);
    }
}

void TPrintDesignForm::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    try {
        canClose = FormCloseQuery();
    } catch (const std::exception& e) {
        // A save that failed keeps the window open with the edits in it.
        MsgError(e.what(), platform::kErrorTitle);
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    keepUnsentDesign();
    event->accept();
    QDialog::reject(); // ends the modal loop; the class's own reject() would ask again
}

void TPrintDesignForm::reject() {
    close();
}

void ShowPrintDesign(const Session& session, const std::string& asFilename, int iPrintid, int iMenukind,
                     int iModid, const std::string& asNewPrintid) {
    TPrintDesignForm form(nullptr, session, asFilename, iPrintid, iMenukind, iModid);
    form.setWindowState(Qt::WindowMaximized);
    // Which template is open, before the session's title: several designers may be open at once.
    const std::string& name = form.rptMain().Title();
    const std::string shown = name.empty() ? std::filesystem::path(asFilename).stem().string() : name;
    form.setWindowTitle(QString::fromStdString(shown + " - " + session.m_asTitle));
    form.SetNewPrintid(asNewPrintid);
    form.exec();
}

} // namespace vx::designer
