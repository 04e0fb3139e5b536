#include "print/print_progress.h"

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
    return {};
}

PrintCancelled::PrintCancelled(PrintStep step)
    : std::runtime_error("the user cancelled the print job at " + PrintStepText(step)), step_(step) {}

} // namespace vx::print
