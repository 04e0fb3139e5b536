#include "print/print_job.h"

#include "core/application.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/process_config.h"
#include "net/protocol.h"
#include "platform/ascii.h"
#include "platform/interaction.h"
#include "platform/shared_file_use.h"
#include "platform/text_file.h"
#include "platform/translation.h"
#include "print/print_data_load.h"
#include "print/printer_shift.h"
#include "report/output/page_output.h"
#include "report/output/xlsx_export.h"
#include "report/report_output.h"

#include <cstdio>

namespace vx::print {

namespace {

// The workbook goes to a temporary file beside `file`, which replaces `file` only once it is
// complete: a failed write (a full disk) leaves what was there before.
void writeWorkbook(const report::Document& doc, const std::string& file) {
    platform::ReplacingFile output(file);
    try {
        report::E2XLSOption options;
        options.SetFileName(output.path());
        options.SetExportTitle(false); // like the printout, whose page header shows the title
        report::writeXlsx(doc, options);
    } catch (const std::exception& e) {
        throw report::ReportError(output.targetNamed(e.what()));
    }
    output.commit();
}
} // namespace

PrintJob::PrintJob(Session session, PrintDestination destination)
    : destination_(std::move(destination)), session_(std::move(session)) {
    binding_.labelSkip = destination_.labelSkip;
}

void PrintJob::Run() {
    const TransferWatchScope watching(transferWatch_);
    // A data step that failed has shown its message and asked to terminate: nothing is printed
    // from partial data.
    if (proceedTo(PrintStep::FetchData) && LoadPrintData() && !TerminateRequested() &&
        proceedTo(PrintStep::FetchTemplate))
        LoadPrintTemplate();
    // A cancelled request ended its step as a failure does, but without a word.
    if (transferWatch_.cancelledOne() && !cancelled_) endCancelled(currentStep_);
}

bool PrintJob::LoadPrintData() {
    // The print data are read from the reply's text; the window's document holds no earlier reply.
    reply_.reset();
    return print::LoadPrintData(session_, data_);
}

void PrintJob::LoadPrintTemplate() {
    WriteLog("获取打印模板    Begin. ", "模板");
    platform::BusyCursor busy;
    ActionResult result = RunServerAction(session_, PrintTemplateRequest(session_), reply_);
    if (result.reported()) return;
    if (!result.ok()) {
        MsgError(platform::translate("vx::print::PrintJob", "Failed to get the print template!") + "\r\n" +
                     result.failure,
                 platform::kErrorTitle);
        return;
    }
    sentNoTemplate_ = !result.data;
    if (result.data) {
        TemplateLocation where;
        try {
            where = ReadTemplateLocation(result.data);
        } catch (const std::exception& e) {
            MsgError(platform::translate("vx::print::PrintJob", "Failed to get the print template!") +
                         "\r\n" + e.what(),
                     platform::kErrorTitle);
            return;
        }
        // Other jobs of the data folder may download the same template meanwhile: the file is
        // deleted when the last of them is done with it (a preview reloads it when it prints).
        binding_.m_asTplFile = session_.TemplateFile(where.fileName);
        const platform::SharedFileUse use(binding_.m_asTplFile);
        if (!HttpMessage(FetchTemplateFile(session_, *result.http, where.fileName, where.path, 0, 0))) return;
        if (proceedTo(PrintStep::Layout)) PrintReport(processConfig().previewBeforePrint);
    }
    WriteLog("获取打印模板    End. ", "模板");
}

void PrintJob::PrintReport(bool preview) {
    WriteLog("生成打印文件    Begin. ", "打印");
    {
        platform::BusyCursor busy;
        try {
            report::Report& report = binding_.GridppReport;
            if (session_.m_asPrintView == "1" && !destination_.batch && showPreviewWindow) {
                progress_->handOver();
                showPreviewWindow(report);
            } else if (preview && !destination_.batch) {
                progress_->handOver();
                report::PrintPreview(report, true);
            } else {
                printOrWrite();
            }
            WriteLog("打印结束.", "打印");
        } catch (const PrintCancelled& cancel) {
            endCancelled(cancel.step());
        } catch (const std::exception& e) {
            MsgError(std::string("Error generating print file!\r\n") + e.what(), platform::kErrorTitle);
            RequestTerminate();
        }
    }
    WriteLog("生成打印文件    End. ", "打印");
}

void PrintJob::printOrWrite() {
    if (destination_.outputFile) {
        const std::string& file = *destination_.outputFile;
        const bool pdf = platform::endsWithIgnoreCase(file, ".pdf");
        if (!pdf && !platform::endsWithIgnoreCase(file, ".xlsx"))
            throw report::ReportError(platform::withArgs(
                platform::translate("vx::print::PrintJob", "The output file must end in .pdf or .xlsx: %1"),
                {file}));
        auto doc = layOut();
        beginStep(PrintStep::WriteFile);
        if (pdf) {
            auto output = report::openPdfOutput(*doc, file);
            const std::vector<int> once = report::selectedPages(*doc, {});
            std::vector<int> pages;
            for (int copy = 0; copy < destination_.copies; ++copy)
                pages.insert(pages.end(), once.begin(), once.end());
            sendPages(*doc, *output, pages);
        } else {
            writeWorkbook(*doc, file);
        }
        return;
    }
    if (destination_.batch && !destination_.printerName)
        throw report::ReportError(platform::translate(
            "vx::print::PrintJob", "Batch printing needs --output=FILE or --printer=NAME."));
    auto doc = layOut();
    report::PrintOptions options;
    if (destination_.printerName) {
        options.printerName = *destination_.printerName;
        options.copies = destination_.copies;
        options.duplex = destination_.duplex;
        options.paper = destination_.paper;
    } else {
        auto chosen = report::askPrintOptions(*doc);
        if (!chosen) return; // the user closed the print dialog
        options = *chosen;
    }
    const PrintStep step = options.outputFile.empty() ? PrintStep::SendToPrinter : PrintStep::WriteFile;
    beginStep(step);
    ApplyPrinterShift(options); // whichever way the printer was chosen
    auto output = report::openPrinterOutput(*doc, options);
    sendPages(*doc, *output, report::selectedPages(*doc, options));
}

} // namespace vx::print
