#pragma once
// Public API of the report kit.
// The report object's outputs: printing, the kit's preview window and the exports. They need Qt
// (fonts, printer, windows), so they live in vx_report; a program that links only the core library
// lays reports out through Report::Generate.
#include "report/report.h"

#include <memory>
#include <string>

namespace vx::report {

// Each generates the report with the Qt font metrics (the measurer every output shares); failures
// throw ReportError.
std::shared_ptr<const Document> GenerateForOutput(Report& report);
// False when the user cancelled the print dialog.
bool Print(Report& report, bool showDialog);
bool PrintWith(Report& report, const PrintOptions& options);
// The kit's own preview window (preview_dialog.h: PreviewDialog). Modal waits until it closes and
// then throws what the generation failed with; otherwise the window lives on by itself and the
// report must outlive it. The program's own preview window embeds a PrintViewer instead.
void PrintPreview(Report& report, bool modal);
// Runs the export Report::PrepareExport prepared; with `doneOpen` the written file is opened.
bool Export(Report& report, bool doneOpen);
void ExportToPdf(Report& report, const std::string& path);
void ExportToXlsx(Report& report, const E2XLSOption& options);

} // namespace vx::report
