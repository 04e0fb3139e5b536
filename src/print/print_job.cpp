#include "print/print_job.h"

#include "core/application.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/session.h"
#include "net/protocol.h"
#include "platform/ascii.h"
#include "platform/interaction.h"
#include "print/print_data_load.h"

#include <cstdio>
#include <filesystem>

namespace vx::print {

PrintJob::PrintJob(PrintDestination destination) : destination_(std::move(destination)) {}

void PrintJob::Run() {
    if (LoadPrintData()) LoadPrintTemplate();
}

bool PrintJob::LoadPrintData() {
    // The print data are read from the reply's text; the window's document holds no earlier reply.
    reply_.reset();
    return print::LoadPrintData(data_);
}

void PrintJob::LoadPrintTemplate() {
    WriteLog("获取打印模板    Begin. ", "模板");
    platform::BusyCursor busy;
    ActionResult result = RunServerAction(PrintTemplateRequest(), reply_);
    if (result.reported()) return;
    if (!result.ok()) {
        MsgError("Failed to get the print template!\r\n" + result.failure, "错误");
        return;
    }
    if (result.data) {
        TemplateLocation where;
        try {
            where = ReadTemplateLocation(result.data);
        } catch (const std::exception& e) {
            MsgError(std::string("Failed to get the print template!\r\n") + e.what(), "错误");
            return;
        }
        if (!HttpMessage(FetchTemplateFile(*result.http, where.fileName, where.path, 0, 0))) return;
        binding_.m_asTplFile = m_asTplPath + where.fileName;
        PrintReport(g_previewBeforePrint);
        std::error_code ec;
        std::filesystem::remove(binding_.m_asTplFile, ec);
    }
    WriteLog("获取打印模板    End. ", "模板");
}

void PrintJob::PrintReport(bool preview) {
    WriteLog("生成打印文件    Begin. ", "打印");
    {
        platform::BusyCursor busy;
        try {
            report::Report& report = binding_.GridppReport;
            if (m_asPrintView == "1" && !destination_.batch && showPreviewWindow)
                showPreviewWindow(report);
            else if (preview && !destination_.batch)
                report.PrintPreview(true);
            else
                printOrWrite();
            WriteLog("打印结束.", "打印");
        } catch (const std::exception& e) {
            MsgError(std::string("Error generating print file!\r\n") + e.what(), "错误");
            RequestTerminate();
        }
    }
    WriteLog("生成打印文件    End. ", "打印");
}

void PrintJob::printOrWrite() {
    report::Report& report = binding_.GridppReport;
    if (destination_.outputFile) {
        const std::string& file = *destination_.outputFile;
        if (platform::endsWithIgnoreCase(file, ".pdf")) {
            report.ExportToPdf(file);
        } else if (platform::endsWithIgnoreCase(file, ".xlsx")) {
            report::E2XLSOption options;
            options.SetFileName(file);
            report.ExportToXlsx(options);
        } else {
            throw report::ReportError("The output file must end in .pdf or .xlsx: " + file);
        }
        return;
    }
    if (destination_.printerName) {
        report::PrintOptions options;
        options.printerName = *destination_.printerName;
        report.PrintWith(options);
        return;
    }
    if (destination_.batch)
        throw report::ReportError("Batch printing needs --output=FILE or --printer=NAME.");
    report.Print(true);
}

} // namespace vx::print
