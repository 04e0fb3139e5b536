#pragma once
// `vxprint --design=FILE.grf [--sample=DOC.xml]`: the report designer on a local template file,
// without a print service. Save writes the file back; the live preview shows the rows of a print
// data document when one is given, sample rows otherwise.
#include "report/designer/field_palette.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::print {
class PrintData;
class ReportBinding;
} // namespace vx::print

namespace vx::report {
class Report;
class ReportDesigner;
} // namespace vx::report

namespace vx::app {

// What --design opens: the template and, with --sample, the print data its preview shows.
struct DesignSources {
    std::unique_ptr<report::Report> report;
    std::unique_ptr<print::PrintData> sampleData;
    std::unique_ptr<print::ReportBinding> sampleBinding;
    // The sample's fields: the designer's palette.
    std::vector<report::KnownField> knownFields;
};
// Throws std::runtime_error naming the file when the template or the sample cannot be read.
// `create`: the template file is not there yet; the design starts blank.
DesignSources LoadDesignSources(const std::string& templatePath, const std::optional<std::string>& samplePath,
                                bool create = false);

class DesignWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Throws std::runtime_error naming the file when the template or the sample cannot be read;
    // nothing is written then.
    // `create`: the file does not exist yet; the design starts blank and unsaved.
    DesignWindow(const std::string& templatePath, const std::optional<std::string>& samplePath,
                 bool create = false);
    ~DesignWindow() override;
    report::ReportDesigner& designer() const { return *designer_; }
    // Writes the design to the template file; false (and an error box) when that failed.
    bool saveTemplate();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void updateTitle();
    std::string path_;
    std::unique_ptr<report::Report> report_;
    std::unique_ptr<print::PrintData> sampleData_;
    std::unique_ptr<print::ReportBinding> sampleBinding_;
    report::ReportDesigner* designer_;
};

// `--batch --design`: the template check for scripts. Loads the template (and the sample), lays it
// out, and writes each finding of the kit (a mistyped key, what would print cut off) to standard
// error after the template's path; 0 when there is none, 1 otherwise.
int CheckTemplate(const std::string& templatePath, const std::optional<std::string>& samplePath);

// Runs the designer window until it closes; the exit status. A template file that does not exist
// is offered to be created: the designer then starts with New.
int RunDesignMode(const std::string& templatePath, const std::optional<std::string>& samplePath);

} // namespace vx::app
