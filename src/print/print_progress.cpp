/*
 * Names print steps: PrintStepText gives the fixed log names, and ShownPrintStepText translates
 * only the sending and writing steps, reusing the log names for the rest. PrintCancelled carries
 * the interrupted step, with a message built from its log name.
 */
#include "print/print_progress.h"

#include "platform/translation.h"

namespace vx::print {

std::string PrintStepText(PrintStep step) {
    switch (step) {
    case PrintStep::FetchData:
        return "获取打印数据";
    case PrintStep::FetchTemplate:
        return "获取打印模板";
    case PrintStep::Layout:
        return "生成打印文件";
    case PrintStep::SendToPrinter:
        return "发送到打印机";
    case PrintStep::WriteFile:
        return "写入输出文件";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

std::string ShownPrintStepText(PrintStep step) {
    switch (step) {
    case PrintStep::SendToPrinter:
        return platform::translate("vx::print::PrintStep", "Sending to the printer");
    case PrintStep::WriteFile:
        return platform::translate("vx::print::PrintStep", "Writing the output file");
    default:
        return PrintStepText(step);
    }
}

PrintCancelled::PrintCancelled(PrintStep step)
    : std::runtime_error("the user cancelled the print job at " + PrintStepText(step)), step_(step) {}

} // namespace vx::print
