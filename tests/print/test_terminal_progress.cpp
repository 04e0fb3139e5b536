// --batch on a terminal: the one progress line, rewritten in place and cleared before a message.
#include "app/terminal_progress.h"
#include "app/transfer_wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace vx;
using print::PrintStep;

namespace {

// Flushes so buffered writes reach the file, rewinds to read from the start, then seeks back to
// the end so later writes append after the existing text instead of overwriting it from wherever
// the read stopped.
std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        text.append(buffer, n);
    std::fseek(file, 0, SEEK_END);
    return text;
}

} // namespace

TEST(TerminalProgress, OneLineRewrittenInPlaceAndClearedBeforeMessages) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        // Everything written through `line` lands in a temporary file, so each test step can read
        // back the exact bytes, control sequences included.
        app::TerminalProgress line(out, "销售订单 1001");
        auto scripted = std::make_unique<platform::ScriptedInteraction>(false);
        platform::ScriptedInteraction& inner = *scripted;
        // The message boxes go through `boxes`, which holds `line` and forwards each box to the
        // scripted backend it now owns; `inner` keeps a reference to that backend so the boxes can
        // still be checked.
        app::LineClearingInteraction boxes(std::move(scripted), line);

        const struct {
            const char* label;
            std::function<void()> report;
            std::string written; // what this report adds to the terminal
        } steps[] = {
            {"data step", [&] { line.stepStarted(PrintStep::FetchData); },
             "\r销售订单 1001  获取打印数据\033[K"},
            {"bytes received", [&] { line.bytesReceived(1258291); },
             "\r销售订单 1001  获取打印数据  " + app::ReceivedText(1258291).toStdString() + "\033[K"},
            {"the same figure again", [&] { line.bytesReceived(1258291); }, ""},
            {"step", [&] { line.stepStarted(PrintStep::Layout); }, "\r销售订单 1001  生成打印文件\033[K"},
            {"layout", [&] { line.pagesLaidOut(3, false); },
             "\r销售订单 1001  生成打印文件  3 pages laid out\033[K"},
            {"page count", [&] { line.pagesLaidOut(4, true); },
             "\r销售订单 1001  生成打印文件  4 pages in all\033[K"},
            {"sending", [&] { line.stepStarted(PrintStep::SendToPrinter); },
             "\r销售订单 1001  Sending to the printer\033[K"},
            {"page sent", [&] { line.pagesSent(1, 4); },
             "\r销售订单 1001  Sending to the printer  1/4 pages (25%)\033[K"},
            {"message box", [&] { boxes.messageBox("x", "错误", platform::MbOk); }, "\r\033[K"},
            {"second box, line already clear", [&] { boxes.messageBox("y", "提示", platform::MbOk); }, ""},
        };
        // contents() returns the whole file each time, so the expected text grows step by step; a
        // step that adds nothing, like a repeated byte count, passes only if the file is
        // unchanged.
        std::string expected;
        for (const auto& s : steps) {
            s.report();
            expected += s.written;
            EXPECT_EQ(contents(out), expected) << s.label;
        }
        EXPECT_EQ(inner.shown().size(), 2u); // the boxes themselves went on to the wrapped backend
        EXPECT_FALSE(line.cancelRequested());
        // Puts text back on the line, so the clear found at the end of the file comes from the end
        // of this block and not from the earlier message box.
        line.pagesSent(2, 4);
    }
    // Gone at the end: the shell's prompt starts on a clean line.
    const std::string all = contents(out);
    // "\r\033[K" is four bytes: carriage return, ESC, '[' and 'K', which return to the line's
    // start and erase to its end.
    EXPECT_EQ(all.substr(all.size() - 4), "\r\033[K");
    std::fclose(out);
}
