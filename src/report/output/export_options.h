#pragma once
// What an export writes and how; the program may adjust it before the export runs.
#include <string>

namespace vx::report {

class Report;

enum class ExportType { Excel = 1, Pdf = 2, Png = 3 };

// Options of an Excel export: the report as laid out, in cells (controls at their places, the grid
// with typed cells and its totals as formulas), not a picture of the pages.
class E2XLSOption {
  public:
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name) { fileName_ = std::move(name); }
    // The report's title as a heading row above everything (a printout shows its own title).
    bool ExportTitle() const { return title_; }
    void SetExportTitle(bool on) { title_ = on; }
    // Page header (once) and report header above the column titles.
    bool ExportHeaderBlock() const { return headerBlock_; }
    void SetExportHeaderBlock(bool on) { headerBlock_ = on; }
    // Report total row under the records.
    bool ExportTotals() const { return totals_; }
    void SetExportTotals(bool on) { totals_ = on; }
    // Report footer (signatures, remarks) under the totals, and the page footer (once) last.
    bool ExportFooterBlock() const { return footerBlock_; }
    void SetExportFooterBlock(bool on) { footerBlock_ = on; }
    // Sub-report grids as further tables below the main one.
    bool ExportSubReports() const { return subReports_; }
    void SetExportSubReports(bool on) { subReports_ = on; }
    // Column titles stay in view while scrolling.
    bool FreezeTitles() const { return freezeTitles_; }
    void SetFreezeTitles(bool on) { freezeTitles_ = on; }
    // The sheet's own grid lines; without them only the report's rules show, as on paper.
    bool ShowGridLines() const { return gridLines_; }
    void SetShowGridLines(bool on) { gridLines_ = on; }
    // Lets the user review the file name (through the program's file dialog); false when cancelled.
    bool ShowOptionDlg();

  private:
    std::string fileName_;
    bool title_ = true, headerBlock_ = true, totals_ = true, footerBlock_ = true, subReports_ = true,
         freezeTitles_ = true, gridLines_ = true;
};

// The file an Excel export writes: ".xls" names get an "x", as the workbook is .xlsx.
std::string xlsxFileName(const std::string& name);

// Options of a PDF or PNG export.
struct FileExportOption {
    std::string fileName; // PNG: pages after the first get "-2", "-3", ... before the extension
    int dpi = 150;        // PNG only
};

class ExportOption {
  public:
    ExportType Type() const { return type_; }
    E2XLSOption* AsE2XLSOption() { return type_ == ExportType::Excel ? &excel_ : nullptr; }
    FileExportOption& AsFileOption() { return file_; }
    const std::string& FileName() const {
        return type_ == ExportType::Excel ? excel_.FileName() : file_.fileName;
    }

  private:
    friend class Report;
    explicit ExportOption(ExportType type) : type_(type) {}
    ExportType type_;
    E2XLSOption excel_;
    FileExportOption file_;
};

} // namespace vx::report
