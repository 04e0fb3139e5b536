#include "designer/bill_preview.h"

#include "platform/ascii.h"
#include "print/print_data.h"
#include "print/print_data_load.h"
#include "print/report_binding.h"
#include "report/designer/report_designer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vx::designer {

BillPreview::BillPreview(const Session& session, int printId, report::ReportDesigner& designer)
    : QWidget(&designer), session_(session), designer_(designer) {
    session_.m_asPrintID = std::to_string(printId);
    setObjectName(QStringLiteral("billPreview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(new QLabel(tr("Preview bill:"), this));
    billId_ = new QLineEdit(this);
    billId_->setObjectName(QStringLiteral("billId"));
    billId_->setPlaceholderText(tr("bill id"));
    billId_->setToolTip(tr("Lay the preview out with this bill of the print service; empty: made-up rows"));
    billId_->setFixedWidth(110);
    layout->addWidget(billId_);
    auto* show = new QPushButton(tr("Preview"), this);
    show->setObjectName(QStringLiteral("showBill"));
    show->setAutoDefault(false); // Enter in the id field must not press it a second time
    layout->addWidget(show);
    auto run = [this] { showBill(billId_->text().toStdString()); };
    connect(show, &QPushButton::clicked, this, run);
    connect(billId_, &QLineEdit::returnPressed, this, run);
    designer.AddPreviewWidget(this);
}

// Goes with the designer's toolbar, as the designer's own data does: nothing lays the preview out
// after that (the designer's own window keeps a sample report the same way).
BillPreview::~BillPreview() = default;

bool BillPreview::showBill(const std::string& billId) {
    const std::string id(platform::trimBlanks(billId));
    if (id.empty()) {
        designer_.SetPreviewReport(nullptr);
        binding_.reset();
        data_.reset();
        designer_.ShowPreview();
        return true;
    }
    Session asked = session_;
    asked.m_asBillID = id;
    auto data = std::make_unique<print::PrintData>();
    if (!print::LoadPrintData(asked, *data)) return false;
    auto binding = std::make_unique<print::ReportBinding>(*data, asked);
    // The design is the template: the print job's initialise step would load a file instead.
    binding->GridppReport.OnInitialize = nullptr;
    designer_.SetPreviewReport(&binding->GridppReport);
    binding_ = std::move(binding);
    data_ = std::move(data);
    designer_.ShowPreview();
    return true;
}

} // namespace vx::designer
