#pragma once
// The designer's preview of a real bill: a bill id typed into the preview tab's bar, its print
// data fetched through the print service with the session's values as a print job fetches it, and
// the preview laid out with it. An empty id goes back to the rows made from the fields' types.
#include "core/session.h"

#include <QWidget>

#include <memory>
#include <string>

class QLineEdit;

namespace vx::print {
class PrintData;
class ReportBinding;
} // namespace vx::print

namespace vx::report {
class ReportDesigner;
}

namespace vx::designer {

class BillPreview : public QWidget {
    Q_OBJECT
  public:
    // Adds itself to `designer`'s preview tab; `printId` is the template's id the service is asked with.
    BillPreview(const Session& session, int printId, report::ReportDesigner& designer);
    ~BillPreview() override;

    QLineEdit* billIdEdit() const { return billId_; }
    // Shows bill `billId` (trimmed; empty: the made-up rows) in the preview. False, after the
    // failure was shown, when its data could not be fetched; the preview then keeps what it had.
    bool showBill(const std::string& billId);

  private:
    Session session_;
    report::ReportDesigner& designer_;
    QLineEdit* billId_ = nullptr;
    std::unique_ptr<print::PrintData> data_;
    std::unique_ptr<print::ReportBinding> binding_;
};

} // namespace vx::designer
